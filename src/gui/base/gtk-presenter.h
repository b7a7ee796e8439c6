#pragma once

#include "core/base/report.h"

// Shows each report as a modal message dialog: a warning with OK, or for a
// fatal report an error with Close.
class GtkPresenter : public Presenter {
 public:
  void present(const Report &report) override;
};

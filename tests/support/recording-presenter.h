#pragma once

#include <vector>

#include "core/base/report.h"

// Records every report instead of showing it; installed for its lifetime.
class RecordingPresenter : public Presenter {
 public:
  RecordingPresenter() : previous(set_presenter(this)) {}
  ~RecordingPresenter() override { set_presenter(previous); }
  void present(const Report &report) override { reports.push_back(report); }

  std::vector<Report> reports;

 private:
  Presenter *previous;
};

#pragma once

#include <vector>

#include "core/base/report.h"

// Installs itself as the presenter for its lifetime and keeps every report.
class RecordedReports : public Presenter {
 public:
  RecordedReports() { previous_ = set_presenter(this); }
  ~RecordedReports() override { set_presenter(previous_); }
  void present(const Report &report) override { reports.push_back(report); }

  std::vector<Report> reports;

 private:
  Presenter *previous_ = nullptr;
};

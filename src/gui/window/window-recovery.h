#pragma once

#include <vector>

class SurveyWindow;

// The debounce of the recovery copy: written this long after the last
// change, and at the latest this long after the first change not yet kept.
constexpr unsigned RECOVERY_QUIET_MS = 1500;
constexpr unsigned RECOVERY_LONGEST_MS = 10000;

// At start-up: offers the recovery copies that no running program owns, in
// one dialog above `first` (Recover, Discard after a confirmation, Later),
// and reports damaged copies, which are kept aside. Returns the windows the
// recovered surveys were opened in, already shown; `first` is hidden when
// there is at least one and it holds nothing unsaved itself.
std::vector<SurveyWindow *> offer_recovered_surveys(SurveyWindow &first);

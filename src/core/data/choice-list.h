#pragma once

#include <glibmm/ustring.h>

#include <vector>

// Choices as a drop-down takes them: a label shown and an integer per label.
struct ChoiceList {
  std::vector<Glib::ustring> labels;
  std::vector<int> values;
};

#pragma once

// A GuiTest on the shipped data set whose window holds the X input focus, for
// tests that press real keys (x-keys.h). Popups a test leaves open are
// closed before the window goes, so their grabs cannot reach the next test.
#include <cstdlib>
#include <string>

#include "gui-fixture.h"
#include "x-keys.h"

class KeyboardGuiTest : public GuiTest {
 protected:
  std::string data_set_dir() const override {
    const char *root = getenv("MAROLA_SOURCE_ROOT");
    return std::string(root ? root : ".") + "/data-files/";
  }
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_TRUE(xkeys::focus_window(*window));
  }
  void TearDown() override {
    for (auto &menu : window->abundance_menus) {
      if (menu) menu->popdown();
    }
    GuiTest::TearDown();
  }
};

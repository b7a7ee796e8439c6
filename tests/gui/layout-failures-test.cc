// A broken or incomplete layout file ends the program with a message that
// says what is wrong with it.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/base/report.h"
#include "gui-fixture.h"

namespace {

std::string real_layout() {
  const char *root = getenv("MAROLA_SOURCE_ROOT");
  std::ifstream in(std::string(root ? root : ".") + "/resources/survey-ui.glade");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The layout with one object turned into another kind of widget.
std::string with_class(const std::string &id, const std::string &old_class,
                       const std::string &new_class) {
  std::string layout = real_layout();
  std::string object = "class=\"" + old_class + "\" id=\"" + id + "\"";
  size_t at = layout.find(object);
  if (at != std::string::npos)
    layout.replace(at, object.size(), "class=\"" + new_class + "\" id=\"" + id + "\"");
  return layout;
}

std::string without_id(const std::string &id) {
  std::string layout = real_layout();
  std::string attribute = "id=\"" + id + "\"";
  size_t at = layout.find(attribute);
  if (at != std::string::npos)
    layout.replace(at, attribute.size(), "id=\"" + id + "_gone\"");
  return layout;
}

struct LayoutCase {
  const char *name;
  bool present; // false: no layout file at all
  std::string content;
  const char *message; // a regular expression for the fatal line
};

class LayoutFailureTest : public GuiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutFailureTest, IsFatalWithItsOwnMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const LayoutCase &c = GetParam();
  // Every run of the statement (the death test runs it in a fresh copy of
  // this program) makes its own folder and leaves the parent's alone.
  std::string folder = Glib::build_filename(getenv("MAROLA_TEST_ROOT") ? getenv("MAROLA_TEST_ROOT")
                                                                      : "/tmp",
                                            std::string("layout-") + c.name);
  EXPECT_EXIT(
      {
        if (system(("mkdir -p " + folder + "/resources").c_str()) != 0 ||
            chdir(folder.c_str()) != 0)
          _exit(99);
        if (c.present)
          std::ofstream("resources/survey-ui.glade") << c.content;
        else
          unlink("resources/survey-ui.glade");
        set_presenter(nullptr);
        // The toolkit's warning about a wrong kind must not end the run first.
        g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK));
        create_survey_window(*app);
        _exit(0);
      },
      ::testing::ExitedWithCode(1), std::string("\\*\\*\\* FATAL ERROR: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutFailureTest,
    ::testing::Values(
        LayoutCase{"Missing", false, "", "FileError loading resources/survey-ui.glade: .+"},
        LayoutCase{"NotXml", true, "<interface><object class=\"GtkLabel\" id=\"x\"></interface>",
                   "MarkupError loading resources/survey-ui.glade: .+"},
        LayoutCase{"UnknownClass", true,
                   "<interface><object class=\"GtkNoSuchWidget\" id=\"x\"/></interface>",
                   "BuilderError loading resources/survey-ui.glade: .+"},
        LayoutCase{"NoWindow", true,
                   "<interface><object class=\"GtkLabel\" id=\"x\"/></interface>",
                   "Failed to find survey_window in UI"},
        LayoutCase{"NoConfirmationPage", true, without_id("confirm_panel"),
                   "Failed to find confirm_panel in UI"},
        LayoutCase{"NoZoneTree", true, without_id("geog_tree"), "Failed to find geog_tree in UI"},
        LayoutCase{"LabelThatIsAButton", true, with_class("optional1", "GtkLabel", "GtkButton"),
                   "Failed to find optional1 in UI"}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

} // namespace

// Describing saved surveys without loading them, and listing them.
#include "core/app/survey-catalogue.h"

#include <giomm/init.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/app/my-app.h"

namespace {

// Needs the MAROLA_FIXTURES environment variable to be set to the folder that holds "surveys".
std::string fixture(const std::string &name) {
  return std::string(getenv("MAROLA_FIXTURES")) + "/surveys/" + name;
}

// Shares one application object among the tests of a suite, since the descriptions only need its
// loaded data set. Each suite built on this class, including the parameterised one, runs the
// set-up for itself.
class SurveyCatalogue : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Initialises giomm's type system before the application object, which takes a Gio type, is
    // made.
    Gio::init();
    app = new MyApp(Glib::RefPtr<Gio::Application>(), fixture("data-set/"));
  }

  // Returns the description and leaves in printed whatever the call wrote to standard output, so a
  // test can check both. With a null member_id the member is named in the description itself.
  std::string describe(const std::string &path, int *member_id = nullptr) {
    testing::internal::CaptureStdout();
    const std::string description = describe_survey_file(*app, path, member_id);
    printed = testing::internal::GetCapturedStdout();
    return description;
  }

  static MyApp *app;
  std::string printed;
};

MyApp *SurveyCatalogue::app = nullptr;

// An empty description means the file could not be described. An empty printed text means nothing
// at all was written, not even the "File scan" prefix.
struct DescribeCase {
  const char *file;
  const char *description;
  const char *printed;  // after "File scan: <path>: "
};

class SurveyDescription : public SurveyCatalogue,
                          public testing::WithParamInterface<DescribeCase> {};

TEST_P(SurveyDescription, OfSampleFile) {
  // An empty file name leaves the path of the samples folder itself, which must be refused as
  // quietly as a missing file.
  const std::string path = fixture(std::string("samples/") + GetParam().file);
  EXPECT_EQ(describe(path), GetParam().description);
  const std::string expected_print =
      *GetParam().printed ? "File scan: " + path + ": " + GetParam().printed + "\n" : "";
  EXPECT_EQ(printed, expected_print);
}

// Absent parts are skipped together with their separator, so a survey without a year is just
// "Species Only". An odd dive start, by contrast, keeps its "at" with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Table, SurveyDescription,
    testing::Values(
        DescribeCase{"member12.MAROLA-Survey",
                     "Member 12 - Fish Survey - 2018-07-04 at 9am - North Wall", ""},
        DescribeCase{"no-subtype.MAROLA-Survey", "Roving Survey - 2018-07-04", ""},
        DescribeCase{"subtype-minus-1.MAROLA-Survey", "Abaco Banks - 2018-07-04", ""},
        DescribeCase{"zero-date.MAROLA-Survey", "Species Only - 0000-00-00", ""},
        DescribeCase{"empty-year.MAROLA-Survey", "Species Only", ""},
        DescribeCase{"odd-dive-start.MAROLA-Survey", "Fish Survey - 2019-12-31 at  - Bahamas", ""},
        DescribeCase{"legacy.MAROLA_survey",
                     "Member 77 - Kelp Survey - 2009-08-15 at 2pm - California Coast", ""},
        DescribeCase{"bad-subregion.MAROLA-Survey", "", "Bad subregion"},
        DescribeCase{"bad-subtype.MAROLA-Survey", "", "Bad subtype 77"},
        DescribeCase{"gap-subtype.MAROLA-Survey", "", "Bad subtype 1"},
        DescribeCase{"wrong-root.MAROLA-Survey", "", "Not a valid saved MAROLA Survey"},
        DescribeCase{"notes.txt", "",
                     "Document not well-formed.\nLine 1, column 1 (fatal):\n"
                     "Start tag expected, '<' not found\n"},
        DescribeCase{"missing.MAROLA-Survey", "", ""}, DescribeCase{"", "", ""}),
    [](const testing::TestParamInfo<DescribeCase> &info) {
      // A test name may hold only letters, digits and underscores and may not be empty, so the
      // folder case gets a word and dots and dashes become underscores.
      std::string name = *info.param.file ? info.param.file : "folder";
      for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Passing a place for the member id moves the member out of the text: "Member 12 - Fish Survey"
// becomes "Fish Survey" and 12. The id is -1 both for a survey without a member and for a file
// that cannot be described, so only the description tells these two apart.
TEST_F(SurveyCatalogue, MemberIdOutputLeavesTheMemberPartOut) {
  struct Case {
    const char *file;
    int member_id;
    const char *description;
  };
  const Case cases[] = {
      {"member12.MAROLA-Survey", 12, "Fish Survey - 2018-07-04 at 9am - North Wall"},
      {"subtype-minus-1.MAROLA-Survey", 0, "Abaco Banks - 2018-07-04"},
      {"no-subtype.MAROLA-Survey", -1, "Roving Survey - 2018-07-04"},
      {"bad-subregion.MAROLA-Survey", -1, ""},
      {"missing.MAROLA-Survey", -1, ""}};
  for (const auto &c : cases) {
    // No case expects 99, so a call that leaves the id unwritten is noticed.
    int member_id = 99;
    EXPECT_EQ(describe(fixture(std::string("samples/") + c.file), &member_id), c.description);
    EXPECT_EQ(member_id, c.member_id) << c.file;
  }
}

TEST_F(SurveyCatalogue, ListMarksTheCurrentSurveyAndShowsBarePaths) {
  const std::string good = fixture("samples/member12.MAROLA-Survey");
  const std::string bad = fixture("samples/notes.txt");
  // Captured only to keep the parse message about notes.txt out of the test's output.
  testing::internal::CaptureStdout();
  // The list keeps the order given, unlike the upload folder's listing. A file without a
  // description appears as its path, and the current survey is marked after its description.
  const std::string text = describe_survey_list(*app, {bad, good}, good);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(text,
            bad + "\nMember 12 - Fish Survey - 2018-07-04 at 9am - North Wall (current survey)\n");
}

TEST_F(SurveyCatalogue, ReadyToUploadListsEveryEntrySortedButUnfinishedSaves) {
  const std::string folder = app->survey_dir(MyApp::READY_TO_UPLOAD);
  // The contents are a bare "x", so the listing goes by names and not by what the files hold. Even
  // notes.txt is expected; only the hidden ".saving-" file, a save not yet finished, is left out.
  for (const char *name : {"b.MAROLA-Survey", "A.MAROLA-Survey", "notes.txt",
                           ".b.MAROLA-Survey.saving-Xy12Ab"})
    std::ofstream(folder + "/" + name) << "x";
  const std::vector<std::string> expected = {folder + "/A.MAROLA-Survey",
                                             folder + "/b.MAROLA-Survey", folder + "/notes.txt"};
  EXPECT_EQ(list_ready_to_upload(*app), expected);
}

}  // namespace

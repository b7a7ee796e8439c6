/*
 * Runs the error-reporting functions and checks each effect of a report: the returned status, the
 * title and text handed to the presenter, the line echoed to stderr and, for fatal kinds, the exit
 * status of the process. Ordinary reports are read back from a recording presenter, while fatal
 * ones run in a child process whose stderr and exit code are matched. Other tests cover reports
 * held on one thread, turning a caught exception into text, writing a file's bytes and the debug
 * print threshold. The presenter and the debug level are shared by the whole process, so a test
 * that changes them affects what runs after it.
 */
#include "core/base/report.h"

#include <glibmm/error.h>
#include <glibmm/fileutils.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/base/debug.h"
#include "core/base/status.h"
#include "support/recording-presenter.h"
#include "support/temp-dir.h"

namespace {

TEST(Report, LongMessagesAreShownWhole) {
  RecordingPresenter presenter;
  // The finished message is 3010 characters: 6 for "start ", 3000 for the argument and 4 for "
  // end". Cutting it anywhere fails both the presenter's text and the stderr line.
  std::string long_text(3000, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(show_error("start %s end", long_text.c_str()), STATUS_ERROR);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_EQ(presenter.reports[0].text, "start " + long_text + " end");
  EXPECT_EQ(err, "*** ERROR: start " + long_text + " end\n");
  EXPECT_FALSE(presenter.reports[0].fatal);
}

TEST(Report, TitleRuleAndKinds) {
  RecordingPresenter presenter;
  testing::internal::CaptureStderr();
  EXPECT_EQ(show_error("a"), STATUS_ERROR);
  EXPECT_EQ(show_error_titled("", "b"), STATUS_ERROR);
  EXPECT_EQ(show_error_titled("Upload failed", "c %d", 3), STATUS_ERROR);
  // A kind is returned as it was given, so 7 comes back as 7 and not as STATUS_ERROR.
  EXPECT_EQ(show_error_kind(7, "d"), 7);
  EXPECT_EQ(show_error_kind(STATUS_INTERNAL_ERROR, "e"), STATUS_INTERNAL_ERROR);
  EXPECT_EQ(show_error_kind(STATUS_ASSERTION, "f"), STATUS_ASSERTION);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(presenter.reports.size(), 6u);
  // An empty title falls back to "Error occurred", as if none had been given.
  const char *titles[] = {"Error occurred", "Error occurred", "Upload failed",
                          "Error occurred", "Error occurred", "Error occurred"};
  // Only the internal error and the assertion gain a prefix, and the two prefixes differ; kind 7
  // leaves its text bare.
  const char *texts[] = {"a", "b", "c 3", "d", "Uh oh, Internal Error: e", "Uh oh, f"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(presenter.reports[i].title, titles[i]) << i;
    EXPECT_EQ(presenter.reports[i].text, texts[i]) << i;
  }
}

TEST(Report, OsErrorAppendsTheSystemText) {
  RecordingPresenter presenter;
  TempDir dir;
  std::string missing = dir.file("gone.MAROLA-Survey");
  testing::internal::CaptureStderr();
  ASSERT_NE(std::remove(missing.c_str()), 0);
  // Saved at once, because later calls may change errno. The reporting call is given no error
  // number either, so nothing that could disturb errno belongs between the failed remove and that
  // call.
  int error_number = errno;
  show_os_error_titled("Delete failed", "Could not delete %s", missing.c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_EQ(presenter.reports[0].text, "Could not delete " + missing + ": " +
                                           std::strerror(error_number) + " (" +
                                           std::to_string(error_number) + ")");
  EXPECT_EQ(presenter.reports[0].title, "Delete failed");
}

TEST(ReportDeathTest, FatalReportsEndWithTheKindsStatus) {
  // Kinds do not map one to one: 1, 3, 10, 13 and 15 all exit with 1, and kind 2 exits with 0
  // although the report is fatal.
  struct {
    int kind;
    int status;
  } cases[] = {{2, 0}, {3, 1}, {8, 2}, {13, 1}, {1, 1}, {10, 1}, {11, 45}, {12, 47}, {15, 1}};
  for (const auto &c : cases)
    EXPECT_EXIT(fatal_error_kind(c.kind, "kind %d", c.kind), testing::ExitedWithCode(c.status),
                "\\*\\*\\* FATAL ERROR: .*kind " + std::to_string(c.kind))
        << c.kind;
  EXPECT_EXIT(fatal_error("Failed to read data files"), testing::ExitedWithCode(1),
              "\\*\\*\\* FATAL ERROR: Failed to read data files");
}

// The presenter must see the fatal report before the process ends.
class ExitingPresenter : public Presenter {
 public:
  // Printed rather than stored, since memory of the child process is lost when it exits and
  // EXPECT_EXIT matches only its stderr.
  void present(const Report &r) override {
    std::fprintf(stderr, "presented %s|%s|%d\n", r.title.c_str(), r.text.c_str(), r.fatal);
  }
};

TEST(ReportDeathTest, AssertionShowsUhOhAndEndsWith47) {
  // The presenter is installed inside the statement, so only the child process ever points at it.
  EXPECT_EXIT(
      {
        ExitingPresenter presenter;
        set_presenter(&presenter);
        assertion_failed("search_by != SEARCH_BY_FAMILY_NAME", "survey-ui", 3292);
      },
      testing::ExitedWithCode(47),
      "presented Error occurred\\|Uh oh, Assertion failed at survey-ui line 3292: "
      "search_by != SEARCH_BY_FAMILY_NAME\\|1");
}

// Reports made on a thread while it holds them are neither shown nor echoed,
// a fatal one ends nothing, and other threads' reports still show.
TEST(HeldReports, HoldOnlyTheirThreadAndOnlyWhileTheyLive) {
  RecordingPresenter presenter;
  testing::internal::CaptureStderr();
  {
    HeldReports held;
    EXPECT_FALSE(held.any());
    // Joining here fixes the order, so this report is always the first one recorded.
    std::thread([] { show_error("from another thread"); }).join();
    EXPECT_EQ(show_error("held"), STATUS_ERROR);
    EXPECT_EQ(show_error_kind(7, "held kind"), 7);
    EXPECT_TRUE(held.any());
    // Throwing takes the place of exiting, which lets the test carry on in the same process.
    EXPECT_THROW(fatal_error("held fatal"), HeldReports::Fatal);
    EXPECT_THROW(assertion_failed("x", "here", 1), HeldReports::Fatal);
  }
  show_error("after");
  const std::string err = testing::internal::GetCapturedStderr();
  // The held reports are not delivered late either: only the other thread's and the one made after
  // the scope closed arrive.
  ASSERT_EQ(presenter.reports.size(), 2u);
  EXPECT_EQ(presenter.reports[0].text, "from another thread");
  EXPECT_EQ(presenter.reports[1].text, "after");
  EXPECT_EQ(err, "*** ERROR: from another thread\n*** ERROR: after\n");
}

struct CaptureCase {
  const char *name;
  void (*thrower)();
  std::string text;
};

// The last two rows tell the fallbacks apart: a thrown 42 carries no text and gives the first one,
// an empty string gives the second.
const CaptureCase CAPTURES[] = {
    {"char_string", [] { throw "plain text"; }, "plain text"},
    {"std_string", [] { throw std::string("byte string"); }, "byte string"},
    {"ustring", [] { throw Glib::ustring("utf-8 text"); }, "utf-8 text"},
    {"glib_error", [] { throw Glib::FileError(Glib::FileError::NO_SUCH_ENTITY, "no file"); },
     "no file"},
    {"std_exception", [] { throw std::runtime_error("runtime"); }, "runtime"},
    {"other", [] { throw 42; }, "unknown error"},
    {"empty_text", [] { throw std::string(); }, "unknown exception"},
};

TEST(CaptureErrorText, FollowsWhatWasThrown) {
  for (const CaptureCase &c : CAPTURES) {
    std::string text;
    try {
      c.thrower();
    } catch (...) {
      // The exception is not passed in, so this call has to stay inside the handler, where it is
      // still the current one.
      text = capture_error_text("unknown error", "unknown exception");
    }
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(WriteFileContents, WritesAndReportsFailure) {
  RecordingPresenter presenter;
  TempDir dir;
  std::string good = dir.file("archive.tar.bz2");
  // The length counts the zero byte in the middle; taking the data as a C string would write 3
  // bytes instead of 7.
  EXPECT_EQ(write_file_contents(good, "abc\0def", 7), STATUS_OK);
  EXPECT_EQ(Glib::file_get_contents(good), std::string("abc\0def", 7));

  std::string bad = dir.file("no-such-folder/archive.tar.bz2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(write_file_contents(bad, "abc", 3), STATUS_ERROR);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(presenter.reports.size(), 1u);
  const std::string &text = presenter.reports[0].text;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("FAILED to write to " + bad + "!\n", 0), 0u) << text;
  EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

TEST(DebugPrintf, PrintsOnlyAboveItsThreshold) {
  // The level must be strictly greater than the threshold: -1 prints at -2, but 29 does not print
  // at 29.
  struct {
    int level, threshold;
    bool printed;
  } cases[] = {{0, -2, true}, {-1, -2, true},  {-2, -2, false}, {0, 0, false},
               {1, 0, true},  {29, 29, false}, {30, 29, true}};
  for (const auto &c : cases) {
    debug_level = c.level;
    testing::internal::CaptureStdout();
    debug_printf(c.threshold, "line %d\n", c.threshold);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.printed ? "line " + std::to_string(c.threshold) + "\n" : "")
        << c.level << " " << c.threshold;
  }
  // The level is global, so it is put back to 0 for the tests that follow.
  debug_level = 0;
}

}  // namespace

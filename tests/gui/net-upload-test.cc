// Uploads, the update check and the data update in the real window, against
// the local survey server.
#include <ftw.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "gui/dialogs/net-dialogs.h"
#include "core/net/upload-receipt.h"
#include "core/net/upload.h"
#include "gui/pages/confirm-panel.h"
#include "survey-server.h"
#include "core/app/survey-catalogue.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"

namespace {

// "2026-12-18T21:04:05+01:00": digits where the shape has 0, a sign at +.
bool has_receipt_time_shape(const std::string &time) {
  // Both a template and a length: 25 characters. Just the shape is compared, so a month of 13
  // would pass.
  const std::string shape = "0000-00-00T00:00:00+00:00";
  // Settles the length first, so the loop can index both strings by the same position.
  if (time.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = time[i];
    // A 0 in the shape asks for a digit and a + for either sign, while other characters such as T
    // and the colons must be the same.
    if (shape[i] == '0' ? !(c >= '0' && c <= '9')
                        : shape[i] == '+' ? c != '+' && c != '-' : c != shape[i])
      return false;
  }
  return true;
}

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Called by the tree walk for each entry. Returning 0 keeps the walk going even if an entry could
// not be removed.
int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  std::remove(path);
  return 0;
}

// FTW_DEPTH visits the contents before their directory, which can be removed only once it is
// empty. FTW_PHYS does not follow symbolic links, so nothing outside the tree is touched. A path
// that does not exist makes the walk fail, which is ignored, so a first run works too.
void remove_tree(const std::string &path) {
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Sets up a window that talks to a local server. A test starts the server, points the app at it
// with use(), queues the dialog answers and then starts the upload or check.
class NetWindowTest : public GuiTest {
 protected:
  // Every test starts without saved surveys or a downloaded data set.
  void SetUp() override {
    // Both folders go before the base setup, so that the app does not start on a data set or
    // surveys of an earlier test.
    remove_tree(std::string(g_get_user_config_dir()) + "/MAROLA-Survey");
    remove_tree(std::string(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) + "/MAROLA-Survey");
    GuiTest::SetUp();
  }

  // Has to run before the first exchange, as the server's addresses are known only once it has
  // started. The entry page address is a fixed one, because it just appears in the report's text.
  void use(const SurveyServer &server) {
    app->upload_url = server.upload_url();
    app->version_url = server.version_url();
    app->data_entry_page_url = "https://surveys.example.org/entry/";
  }

  // The server announces our own versions unless told otherwise.
  std::vector<std::string> same_versions(std::vector<std::string> extra = {}) {
    std::vector<std::string> options = {"--data-version", app->data_file_info->timestamp,
                                        "--data-updated", app->data_file_info->updated};
    // Extra options go last. The test with a declined update passes --data-version a second time
    // this way and counts on the later value.
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
  }

  // The text is no real survey, which is enough to be sent and moved, but the start page lists
  // such a file as corrupted. The name inside lets a test see which file it has.
  std::string ready(const std::string &name) {
    std::string path = app->survey_dir(MyApp::READY_TO_UPLOAD) + "/" + name;
    write_test_file(path, "<survey>" + name + "</survey>\n");
    return path;
  }

  // Builds the path a file would have after its upload and creates nothing.
  std::string uploaded(const std::string &name) {
    return app->survey_dir(MyApp::UPLOADED) + "/" + name;
  }

  // The titles in order of appearance show the whole course of a flow, so a surplus or missing
  // dialog fails the comparison.
  std::vector<std::string> titles(const DialogAnswerer &dialogs) {
    std::vector<std::string> result;
    for (const auto &seen : dialogs.seen()) result.push_back(seen.title);
    return result;
  }

  // A complete survey: member 123, California, Fish, 4 July of last year,
  // dive start `dive_start`, zone 42010001, one species.
  static void fill_in(SurveyWindow &w, int dive_start = 9) {
    w.member_page->member_id_entry->set_text("123");
    w.member_page->last_name_entry->set_text("Diver");
    // The place comes before the type and the zone code, because choosing a place clears both and
    // fills the type box. In the other order id 3 would have no row to select.
    choose(w.location_page->subregion_box, "California");
    w.location_page->survey_subtype_box->select_id(3);
    // Row 1 is last year, so 4 July has passed whatever day the test runs on.
    w.location_page->year_box->set_active(1);
    w.location_page->month_box->select_id(7);
    w.location_page->mday_box->select_id(4);
    w.location_page->dive_start_box->select_id(dive_start);
    w.location_page->zonecode_entry->set_text("42010001");
    SurveyPanel2 &conditions = *w.conditions_page;
    conditions.surface_temp_entry->set_text("60");
    conditions.bottom_temp_entry->set_text("58");
    conditions.bottom_time_entry->set_text("45");
    conditions.visibility_box->set_active(1);
    conditions.avg_depth_box->set_active(1);
    conditions.max_depth_box->set_active(2);
    conditions.current_box->set_active(1);
    conditions.habitat_box->set_active(0);
    // The menu handler marks the species named in this field, as if the popup had been opened on
    // it, so the field is set first. Species 1 gets code 2.
    w.abundance_target_species = 1;
    w.abun_menu(2);
    flush_events();
  }

  // Windows the check made in place of ours; hidden when the test ends.
  std::vector<SurveyWindow *> other_visible_windows() {
    std::vector<SurveyWindow *> found;
    // Goes through hidden windows too, so visibility has to be checked for each. Our own window is
    // left out, which makes an empty result mean that nothing replaced it.
    for (Gtk::Window *toplevel : Gtk::Window::list_toplevels())
      if (auto *other = dynamic_cast<SurveyWindow *>(toplevel))
        if (other != window.get() && other->get_visible()) found.push_back(other);
    return found;
  }
};

TEST_F(NetWindowTest, UploadingTheOpenSurveyFreezesItAndMovesIt) {
  SurveyServer server(same_versions());
  use(server);
  std::string path = ready("12-PNW-20240301-0900.MAROLA-Survey");
  // The path is what makes this the open survey. The upload compares by it to decide whether the
  // window has to follow the file.
  window->survey.file_path = path;
  DialogAnswerer dialogs;
  // The first OK closes the report of the upload, the second the result of the update check that
  // follows it.
  dialogs.answer("OK").answer("OK");

  EXPECT_EQ(STATUS_OK, window->upload_and_report(path));

  EXPECT_EQ((std::vector<std::string>{"Upload Successful", "Program and Data are Up To Date"}),
            titles(dialogs));
  EXPECT_EQ(
      "Survey uploaded successfully.\nStep 1 of 2 completed. <b>You are not done yet!</b> To "
      "transmit your surveys to MAROLA, logon to the MAROLA Online Data Entry page (<a "
      "href=\"https://surveys.example.org/entry/\">surveys.example.org/entry/</a>) to error "
      "check and submit your survey(s).",
      dialogs.seen()[0].text);
  // The report on a single survey has an OK button besides the three follow-ups. The report on a
  // batch has just the follow-ups.
  EXPECT_EQ(
      (std::vector<std::string>{"_OK", "Open Saved Survey", "Start New Survey", "Quit Program"}),
      dialogs.seen()[0].buttons);
  EXPECT_FALSE(exists(path));
  EXPECT_TRUE(exists(uploaded("12-PNW-20240301-0900.MAROLA-Survey")));
  // The window must follow the file into its new folder, or it would go on pointing at a path that
  // no longer exists.
  EXPECT_EQ(uploaded("12-PNW-20240301-0900.MAROLA-Survey"), window->survey.file_path);
  EXPECT_TRUE(window->survey.is_uploaded);
  // An uploaded survey is frozen: it can be neither saved, made ready nor sent again from this
  // window.
  for (Gtk::Button *button : {window->save_button, window->ready_button, window->upload_button})
    EXPECT_FALSE(button->get_sensitive());
  auto requests = server.requests();
  // One upload, then the question for the program version and the one for the data version, in
  // that order.
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("POST", requests[0]["method"]);
  EXPECT_EQ("get-version=windows", requests[1]["query"]);
  EXPECT_EQ("get-version=data-files", requests[2]["query"]);
  // No cursor of its own means that the busy cursor was taken away again.
  EXPECT_FALSE(window->get_window()->get_cursor());
}

TEST_F(NetWindowTest, UploadingAnotherSurveyLeavesTheOpenOneAlone) {
  SurveyServer server(same_versions());
  use(server);
  std::string open = ready("1-PNW-20240301-0900.MAROLA-Survey");
  std::string other = ready("2-PNW-20240301-0900.MAROLA-Survey");
  // The open survey is the first file while the second is sent, so a mix-up of the two would show
  // in the path or the flag.
  window->survey.file_path = open;
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("OK");

  EXPECT_EQ(STATUS_OK, window->upload_and_report(other));

  EXPECT_EQ(open, window->survey.file_path);
  EXPECT_FALSE(window->survey.is_uploaded);
  EXPECT_TRUE(exists(open));
  EXPECT_TRUE(exists(uploaded("2-PNW-20240301-0900.MAROLA-Survey")));
}

TEST_F(NetWindowTest, RefusedUploadIsReportedAndTheFileStays) {
  // The server answers 200 without the headers of an accepted upload. A plain success status is
  // therefore not enough to count as uploaded.
  SurveyServer server(same_versions({"--upload-status", "200"}));
  use(server);
  std::string path = ready("a.MAROLA-Survey");
  window->survey.file_path = path;
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("OK");

  // The status is OK although the upload was refused. The refusal is told by the dialog, the
  // file's place and the flag, not by this value.
  EXPECT_EQ(STATUS_OK, window->upload_and_report(path));

  EXPECT_EQ((std::vector<std::string>{"Upload Failed!", "Program and Data are Up To Date"}),
            titles(dialogs));
  EXPECT_EQ("Failed to upload file: Unknown (error header missing)", dialogs.seen()[0].text);
  // Sent by itself, a refused survey stays in Ready To Upload. In a batch it goes back to In
  // Progress.
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(path, window->survey.file_path);
  EXPECT_FALSE(window->survey.is_uploaded);
}

// Every upload leaves a receipt line in the survey folder, accepted or not,
// and the start page names the day of an accepted one.
TEST_F(NetWindowTest, UploadsLeaveReceiptsForASuccessAndAFailure) {
  // Survey b alone is refused, with status 403, while a is accepted, so one run writes both kinds
  // of receipt.
  SurveyServer server(same_versions({"--fail-upload", "b.MAROLA-Survey", "--fail-status", "403"}));
  use(server);
  std::vector<std::string> paths = {ready("a.MAROLA-Survey"), ready("b.MAROLA-Survey")};
  DialogAnswerer dialogs;
  // No question about continuing comes up, because the refused survey is the last one. The answers
  // are for the failure, the batch report, which is closed, and the update check.
  dialogs.answer("OK").answer(DialogAnswerer::CLOSE).answer("OK");

  window->upload_surveys(paths);

  EXPECT_EQ((std::vector<std::string>{"Upload Failed!", "Upload Partially Successful",
                                      "Program and Data are Up To Date"}),
            titles(dialogs));
  const std::string log = app->survey_dir(MyApp::TOP_LEVEL) + "/upload-receipts.csv";
  const std::string text = read_test_file(log);
  const std::string url = server.upload_url();
  // Each receipt: its time (ISO 8601 with the zone, 25 characters), then the rest.
  std::vector<std::string> lines;
  // Cuts the text at each CR LF and steps over both characters. Text after the last line end would
  // not be collected, which is why the end of the file is checked separately.
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  // The heading line and one receipt for each survey. Fatal, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(lines[0],
            "time,file_name,server,result,http_status,success_header,error_header,message");
  for (std::size_t i = 1; i < 3; ++i)
    EXPECT_TRUE(has_receipt_time_shape(lines[i].substr(0, 25))) << lines[i];
  // After the 25 characters of the time come name, server, result, status 201 and success header
  // 1. The error header and the message are empty, hence the two commas at the end.
  EXPECT_EQ(lines[1].substr(25), ",a.MAROLA-Survey," + url + ",uploaded,201,1,,");
  // A refusal leaves the success header empty and gives both the server's reason and the message
  // shown to the diver.
  EXPECT_EQ(lines[2].substr(25), ",b.MAROLA-Survey," + url +
                                     ",failed,403,,Refused b.MAROLA-Survey,"
                                     "Failed to upload file: Refused b.MAROLA-Survey");
  // Uploaded/ keeps its files as they are.
  EXPECT_EQ(read_test_file(uploaded("a.MAROLA-Survey")), "<survey>a.MAROLA-Survey</survey>\n");
  // Skips the heading line with its CR LF and takes the first ten characters of the first receipt,
  // its date. Reading it from the log avoids a difference if midnight passes during the test.
  const std::string today = text.substr(text.find("\r\n") + 2, 10);
  // The refused survey is listed under In Progress without a date. The accepted one carries the
  // day from its receipt.
  EXPECT_EQ(tree_rows(window->start_page->survey_tree_view,
                      window->start_page->survey_columns.label.index()),
            (std::vector<std::string>{"In Progress", "  (corrupted survey file)",
                                      "Ready To Upload (none)", "Uploaded",
                                      "  (corrupted survey file) - uploaded on " + today}));
}

// A survey kept in "Uploaded" under a new name, because an earlier one has
// its name, gets the receipt and the upload date; the earlier one does not.
TEST_F(NetWindowTest, AnUploadKeptUnderANewNameHasItsReceiptUnderThatName) {
  SurveyServer server(same_versions());
  use(server);
  // Takes the name in Uploaded beforehand, so the file that arrives later has to be given another
  // one.
  write_test_file(uploaded("a.MAROLA-Survey"), "earlier\n");
  std::string path = ready("a.MAROLA-Survey");
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("OK");

  EXPECT_EQ(STATUS_OK, window->upload_and_report(path));

  // The earlier file is not overwritten. The newcomer gets "-1" before the extension.
  ASSERT_TRUE(exists(uploaded("a-1.MAROLA-Survey")));
  const auto receipts =
      read_upload_receipts(app->survey_dir(MyApp::TOP_LEVEL) + "/upload-receipts.csv");
  ASSERT_EQ(receipts.size(), 1u);
  // The receipt has the name the file was kept under, not the one it was sent from. Otherwise the
  // date would be shown for the earlier file.
  EXPECT_EQ(receipts[0].file_name, "a-1.MAROLA-Survey");
  const std::string today = receipts[0].time.substr(0, 10);
  // Both files are listed as corrupted, so just the date tells them apart. The dated row comes
  // first, which fits byte order: in "a-1." and "a." the hyphen sorts before the dot.
  EXPECT_EQ(tree_rows(window->start_page->survey_tree_view,
                      window->start_page->survey_columns.label.index()),
            (std::vector<std::string>{"In Progress (none)", "Ready To Upload (none)", "Uploaded",
                                      "  (corrupted survey file) - uploaded on " + today,
                                      "  (corrupted survey file)"}));
}

TEST_F(NetWindowTest, ThreeSurveysWithTheSecondFailing) {
  SurveyServer server(same_versions({"--fail-upload", "b.MAROLA-Survey"}));
  use(server);
  std::vector<std::string> paths = {ready("a.MAROLA-Survey"), ready("b.MAROLA-Survey"),
                                    ready("c.MAROLA-Survey")};
  // The survey that fails is the open one, so the test also sees whether the window follows it
  // back to In Progress.
  window->survey.file_path = paths[1];
  DialogAnswerer dialogs;
  // In order: the failure, going on with the rest, the batch report with its follow-up, and the
  // update check.
  dialogs.answer("OK").answer("gtk-yes").answer("Quit Program").answer("OK");

  window->upload_surveys(paths);

  // The question comes once, right after the failure, and names just the survey still to be sent.
  EXPECT_EQ(
      (std::vector<std::string>{"Upload Failed!", "Continue uploading surveys?",
                                "Upload Partially Successful", "Program and Data are Up To Date"}),
      titles(dialogs));
  // The first has gone to "Uploaded", the second back to "In Progress".
  EXPECT_EQ("Continue uploading remaining surveys?\n\n" + paths[2] +
                "\n\nClick Yes to contine uploading, or\nClick No to stop uploading.",
            dialogs.seen()[1].text);
  // A mixed result gives both counts and still explains the second step, since two surveys did
  // reach the server.
  EXPECT_EQ(
      "Failed to upload one survey.\nSuccessfully uploaded 2 surveys.\nStep 1 of 2 completed. "
      "<b>You are not done yet!</b> To transmit your surveys to MAROLA, logon to the MAROLA "
      "Online Data Entry page (<a href=\"https://surveys.example.org/entry/\">"
      "surveys.example.org/entry/</a>) to error check and submit your survey(s).",
      dialogs.seen()[2].text);
  EXPECT_EQ((std::vector<std::string>{"Open Saved Survey", "Start New Survey", "Quit Program"}),
            dialogs.seen()[2].buttons);
  std::string in_progress = app->survey_dir(MyApp::IN_PROGRESS) + "/b.MAROLA-Survey";
  EXPECT_TRUE(exists(in_progress));
  // The path in the window changes with the move, so a later save goes to the file that exists.
  EXPECT_EQ(in_progress, window->survey.file_path);
  EXPECT_TRUE(exists(uploaded("a.MAROLA-Survey")));
  EXPECT_TRUE(exists(uploaded("c.MAROLA-Survey")));
  // "Quit Program" was carried out after the update check.
  EXPECT_FALSE(window->get_visible());
}

TEST_F(NetWindowTest, DeclinedDataUpdateChangesNothing) {
  // The date lies ahead of the data set in use, so the server seems to have newer data.
  SurveyServer server(same_versions({"--data-version", "2031-01-01 00:00:00"}));
  use(server);
  // The address is kept, because an unchanged pointer shows that the data set was not loaded anew.
  DataFileInfo *before = app->data_file_info;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel");

  EXPECT_EQ(STATUS_CANCELLED, window->check_for_updates(CHOICE_NONE));

  // The offer is the single dialog. A declined update is not followed by the up-to-date report.
  EXPECT_EQ((std::vector<std::string>{"New data files are available"}), titles(dialogs));
  EXPECT_EQ(before, app->data_file_info);
  EXPECT_TRUE(window->get_visible());
  EXPECT_TRUE(other_visible_windows().empty());
  // Just the two version queries: the archive is not fetched before the diver agrees.
  EXPECT_EQ(2u, server.requests().size());
}

// One row of the table: a follow-up choice, the answers for the dialogs it leads to, and what
// becomes of the window.
struct FollowUpCase {
  // Becomes the last part of the test's name, so it may hold just letters and digits.
  const char *name;
  int choice;
  // Queued in this order. The first one goes to the up-to-date report.
  std::vector<const char *> answers;
  bool stays;     // this window is still shown
  bool replaced;  // by a fresh one
};

// Runs one check for each row of the table and hides the windows that took the place of ours.
class FollowUp : public NetWindowTest, public testing::WithParamInterface<FollowUpCase> {
 protected:
  // Hiding comes before the base teardown, while the app that owns these windows is still there.
  void TearDown() override {
    // The program owns them: once hidden they go the way replaced windows go.
    for (SurveyWindow *other : other_visible_windows()) other->hide();
    NetWindowTest::TearDown();
  }
};

// The choice in the upload report is carried out after the update check.
TEST_P(FollowUp, IsCarriedOutAfterTheCheck) {
  const FollowUpCase &c = GetParam();
  SurveyServer server(same_versions());
  use(server);
  DialogAnswerer dialogs;
  for (const char *answer : c.answers) dialogs.answer(answer);

  window->check_for_updates(c.choice);

  ASSERT_FALSE(dialogs.seen().empty());
  EXPECT_EQ("Program and Data are Up To Date", dialogs.seen()[0].title);
  // Both results are checked, as "Quit" and "Start New" each hide this window and differ just in
  // whether another one appears.
  EXPECT_EQ(c.stays, window->get_visible());
  EXPECT_EQ(c.replaced ? 1u : 0u, other_visible_windows().size());
}

// Cancelling the file chooser after "Open Saved" leaves the diver where he was, so that row keeps
// its window.
INSTANTIATE_TEST_SUITE_P(
    Choices, FollowUp,
    testing::Values(FollowUpCase{"StartNew", CHOICE_START_NEW, {"OK"}, false, true},
                    FollowUpCase{"Quit", CHOICE_QUIT, {"OK"}, false, false},
                    FollowUpCase{"OpenSavedCancelled", CHOICE_OPEN_SAVED, {"OK", "gtk-cancel"},
                                 true, false},
                    FollowUpCase{"None", CHOICE_NONE, {"OK"}, true, false},
                    // The report's own OK button is no follow-up.
                    FollowUpCase{"ReportOk", Gtk::RESPONSE_OK, {"OK"}, true, false}),
    [](const testing::TestParamInfo<FollowUpCase> &info) { return info.param.name; });

TEST_F(NetWindowTest, NewProgramIsAnnouncedWithItsLink) {
  // Newer than the running 1.1203.1006 by its second number, 2000 against 1203. The data version
  // is our own, so just the program is announced.
  SurveyServer server(
      same_versions({"--app-version", "1.2000.1", "--app-url", "https://example.org/get"}));
  use(server);
  struct Case {
    const char *answer;
    int result;
  };
  // The same check runs twice against one server. OK on the announcement gives STATUS_OK, and
  // closing it counts as cancelled.
  for (const Case &c : {Case{"gtk-ok", STATUS_OK}, Case{DialogAnswerer::CLOSE, STATUS_CANCELLED}}) {
    // A new answerer for each round keeps the dialogs of the first out of the list of the second.
    DialogAnswerer dialogs;
    dialogs.answer(c.answer);

    EXPECT_EQ(c.result, window->check_for_updates(CHOICE_NONE)) << c.answer;

    // An announcement is no reason for the up-to-date report.
    ASSERT_EQ((std::vector<std::string>{"New program version is available"}), titles(dialogs));
    EXPECT_EQ(
        "You are running version 1.1203.1006 of this program, but version 1.2000.1\nis now "
        "available at <a href=\"https://example.org/get\">https://example.org/get</a>",
        dialogs.seen()[0].text);
    EXPECT_EQ((std::vector<std::string>{"gtk-ok"}), dialogs.seen()[0].buttons);
  }
}

// Adds a data set for the server to offer: a copy of the one in use under a later date, so that it
// can really be installed and loaded.
class DataUpdateTest : public NetWindowTest {
 protected:
  void SetUp() override {
    NetWindowTest::SetUp();
    served = make_test_dir("served") + "/data-files";
    g_mkdir(served.c_str(), 0755);
    GDir *dir = g_dir_open(window_data_set_dir().c_str(), 0, nullptr);
    // The listing leaves out the entries for the directory itself and its parent, so each name can
    // be copied as a file. The source directory's path already ends in a slash, unlike the
    // target's.
    while (const char *name = g_dir_read_name(dir))
      write_test_file(served + "/" + name, read_test_file(window_data_set_dir() + name));
    g_dir_close(dir);
    // Written after the copy, because the loop brings the current info file along and would
    // otherwise put the old date back.
    write_test_file(served + "/data-file-info.txt",
                    "version=1\ntimestamp=2031-01-01 00:00:00\nupdated=January 1, 2031\n");
  }
  // Ends like the teardown of the follow-up tests, since an accepted update also puts a new window
  // in place of ours.
  void TearDown() override {
    // The program owns them: once hidden they go the way replaced windows go.
    for (SurveyWindow *other : other_visible_windows()) other->hide();
    NetWindowTest::TearDown();
  }
  // The directory handed to the server with --data-dir. Its info file decides which version is
  // announced.
  std::string served;
};

TEST_F(DataUpdateTest, AcceptedUpdateRebuildsTheWindowOnTheNewData) {
  // The versions come from the served directory, so same_versions() is not used here.
  SurveyServer server({"--data-dir", served});
  use(server);
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes").answer("OK");

  // A status of its own tells the caller that the tables were replaced, so the old window must no
  // longer be used as before.
  EXPECT_EQ(STATUS_DATA_RELOADED, window->check_for_updates(CHOICE_NONE));

  EXPECT_EQ(
      (std::vector<std::string>{"New data files are available", "Data File Update Successful"}),
      titles(dialogs));
  EXPECT_NE(std::string::npos,
            dialogs.seen()[0].text.find("but data files updated January 1, 2031 are now"));
  EXPECT_EQ("2031-01-01 00:00:00", app->data_file_info->timestamp);
  // The window was built on the old tables, so it is hidden and one new window takes over.
  EXPECT_FALSE(window->get_visible());
  EXPECT_EQ(1u, other_visible_windows().size());
  // The update is installed below the local data directory.
  EXPECT_TRUE(exists(app->get_local_data_dir() + "/data-files/data-file-info.txt"));
}

TEST_F(DataUpdateTest, TheOpenSurveyIsReloadedInTheNewWindow) {
  SurveyServer server({"--data-dir", served});
  use(server);
  fill_in(*window);
  // Saved without dialogs first. This gives the new window a file to load and keeps the question
  // about unsaved changes away.
  ASSERT_EQ(STATUS_OK, window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT));
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes").answer("OK");

  EXPECT_EQ(STATUS_DATA_RELOADED, window->check_for_updates(CHOICE_NONE));

  auto others = other_visible_windows();
  ASSERT_EQ(1u, others.size());
  // The new window has the same file open, and the member id next to it shows that the contents
  // were read too.
  EXPECT_EQ(window->survey.file_path, others[0]->survey.file_path);
  EXPECT_EQ("123", others[0]->member_page->member_id_entry->get_text());
  EXPECT_FALSE(window->get_visible());
}

TEST_F(DataUpdateTest, UnsavedChangesAreOfferedBeforeTheWindowIsReplaced) {
  SurveyServer server({"--data-dir", served});
  use(server);
  // Filled in but not saved, unlike in the test before, so replacing the window would lose the
  // entries.
  fill_in(*window);
  DialogAnswerer dialogs;
  // The third answer cancels the question about the unsaved survey, which keeps the old window.
  dialogs.answer("gtk-yes").answer("OK").answer("gtk-cancel");

  // Still reported as reloaded: the new data was installed and is in force for the app, even
  // though this window was kept.
  EXPECT_EQ(STATUS_DATA_RELOADED, window->check_for_updates(CHOICE_NONE));

  EXPECT_EQ((std::vector<std::string>{"New data files are available", "Data File Update Successful",
                                      "Survey Not Saved Yet!"}),
            titles(dialogs));
  // Kept as it was, on the previous tables.
  EXPECT_TRUE(window->get_visible());
  EXPECT_TRUE(other_visible_windows().empty());
  EXPECT_EQ("123", window->member_page->member_id_entry->get_text());
  // The app already has the new data set while the window goes on with its old tables, which
  // therefore have to outlive the update.
  EXPECT_EQ("2031-01-01 00:00:00", app->data_file_info->timestamp);
}

TEST_F(DataUpdateTest, BrokenArchiveKeepsTheDataAndTheWindow) {
  // The version offer is sound but the archive cannot be unpacked, so the failure comes after the
  // download.
  SurveyServer server({"--data-dir", served, "--broken-archive"});
  use(server);
  DataFileInfo *before = app->data_file_info;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes").answer("OK");

  EXPECT_EQ(STATUS_ERROR, window->check_for_updates(CHOICE_NONE));

  ASSERT_EQ(2u, dialogs.seen().size());
  // Compares the beginning of the text. The number is the step's result, and the line checked next
  // gives that of the command.
  EXPECT_EQ(0u, dialogs.seen()[1].text.rfind("Failed to install data update! (2)", 0));
  EXPECT_NE(std::string::npos, dialogs.seen()[1].text.find("\nCommand returned 2"));
  // The same pointer as before: a failed installation must leave the data in use alone.
  EXPECT_EQ(before, app->data_file_info);
  EXPECT_TRUE(window->get_visible());
  EXPECT_TRUE(other_visible_windows().empty());
  // Nothing half unpacked may stay behind where an installed data set would be.
  EXPECT_FALSE(exists(app->get_local_data_dir() + "/data-files"));
}

// Puts together the file name from what fill_in() enters: member, subregion, date, dive start,
// zone. With 2025 in row 1 it is 123-CAL-20250704-0900-42010001.MAROLA-Survey. The 0900 comes from
// the default dive start 9, so it does not fit another value.
std::string survey_name(SurveyWindow &w) {
  return "123-CAL-" + w.location_page->year_box->items[1].label.raw() +
         "0704-0900-42010001.MAROLA-Survey";
}

TEST_F(NetWindowTest, UploadButtonWithOnlyTheOpenSurveyReadyAsksNothing) {
  SurveyServer server(same_versions());
  use(server);
  fill_in(*window);
  // Moving to the confirm page validates the survey, and the button is sensitive only after that.
  window->go_to_page(window->confirm_page->page_number);
  flush_events();
  ASSERT_TRUE(window->upload_button->get_sensitive());
  DialogAnswerer dialogs;
  // Two answers, neither for a question before the upload. With no other survey ready there is
  // nothing to choose between.
  dialogs.answer("OK").answer("OK");

  // The survey has not been saved at this point, so the click has to save it as well as send it.
  window->upload_button->clicked();

  EXPECT_EQ((std::vector<std::string>{"Upload Successful", "Program and Data are Up To Date"}),
            titles(dialogs));
  std::string path = uploaded(survey_name(*window));
  EXPECT_EQ(path, window->survey.file_path);
  EXPECT_TRUE(window->survey.is_uploaded);
  EXPECT_FALSE(window->upload_button->get_sensitive());
  auto requests = server.requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ(survey_name(*window), requests[0]["parts"][0]["filename"]);
  // The file kept in Uploaded must be byte for byte what was sent.
  EXPECT_EQ(read_test_file(path), base64_decode(requests[0]["parts"][0]["data_b64"]));

  // Once uploaded, the survey cannot be sent again.
  dialogs.answer("OK");
  // The button is insensitive by now, so the handler is called directly to show that it also
  // refuses by itself.
  window->on_upload_this("FileUploadThis");
  EXPECT_EQ("ERROR: Survey Already Uploaded!!!", dialogs.last().title);
  // The count is still that of the first upload, so the refusal came before anything was sent.
  EXPECT_EQ(3u, server.requests().size());
}

TEST_F(NetWindowTest, IncompleteSurveyIsNotUploaded) {
  SurveyServer server(same_versions());
  use(server);
  // A member id alone leaves most of the survey empty.
  window->member_page->member_id_entry->set_text("123");
  DialogAnswerer dialogs;
  dialogs.answer("OK");

  window->on_upload_this("FileUploadThis");

  EXPECT_EQ("Can't upload yet", dialogs.last().title);
  EXPECT_EQ("Survey data is missing or invalid.", dialogs.last().text);
  // The diver is taken to the confirm page, where the state of the survey is shown.
  EXPECT_EQ(window->confirm_page->page_number, window->current_page());
  EXPECT_TRUE(server.requests().empty());
}

// One row: the answer to the question, the answers to the dialogs after it, and what should have
// been sent.
struct ButtonCase {
  const char *name;
  const char *answer;  // to "Upload all surveys that are ready?"
  // Empty when the flow ends with the question, since then neither a report nor an update check
  // follows.
  std::vector<const char *> then;
  size_t uploads;
  // Tells "all" from "this one": just Yes may send the survey that is not open.
  bool other_uploaded;
};

// Runs the upload button with a second survey waiting, once for each answer in the table.
class UploadButtonWithOthersReady : public NetWindowTest,
                                    public testing::WithParamInterface<ButtonCase> {};

TEST_P(UploadButtonWithOthersReady, AsksFirst) {
  const ButtonCase &c = GetParam();
  SurveyServer server(same_versions());
  use(server);
  std::string other = ready("0-other.MAROLA-Survey");
  fill_in(*window);
  // Validates directly and does not move to the confirm page, so that the handler finds a complete
  // survey.
  window->confirm_page->validate_survey();
  DialogAnswerer dialogs;
  dialogs.answer(c.answer);
  for (const char *answer : c.then) dialogs.answer(answer);

  window->on_upload_clicked();

  ASSERT_FALSE(dialogs.seen().empty());
  EXPECT_EQ("Upload all surveys that are ready?", dialogs.seen()[0].title);
  // Where the open survey is saved before the question is asked, since the question lists it among
  // the ready ones.
  std::string open = app->survey_dir(MyApp::READY_TO_UPLOAD) + "/" + survey_name(*window);
  // The other file cannot be read as a survey and is listed by its path. The open one is described
  // by member, type, date, dive start and zone, and marked as the current one.
  EXPECT_EQ("The following surveys are ready to be uploaded:\n\n" + other + "\n" +
                "Member 123 - Fish - " + window->location_page->year_box->items[1].label.raw() +
                "-07-04 at d9 - Lovers Point (current survey)\n\nUpload all of these now?\nClick "
                "Yes to upload all of them now,\nClick No to upload only the currently open "
                "survey, or\nClick Cancel to not upload anything yet.",
            dialogs.seen()[0].text);
  EXPECT_EQ((std::vector<std::string>{"gtk-yes", "gtk-no", "gtk-cancel"}),
            dialogs.seen()[0].buttons);
  size_t posts = 0;
  // Counts uploads only, by adding 1 for each POST. The version queries that follow an upload do
  // not use that method.
  for (const auto &request : server.requests()) posts += request["method"] == "POST";
  EXPECT_EQ(c.uploads, posts);
  EXPECT_EQ(c.other_uploaded, exists(uploaded("0-other.MAROLA-Survey")));
  EXPECT_EQ(c.uploads > 0, window->survey.is_uploaded);
  // On Cancel the survey was not sent, but it has already been saved to Ready To Upload, and the
  // window points there.
  if (c.uploads == 0) {
    EXPECT_EQ(open, window->survey.file_path);
  }
}

// Yes sends two and gets the batch report, which has no OK button, hence "Quit Program". The
// answers that send one survey get the single report, which does have one.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadButtonWithOthersReady,
    testing::Values(ButtonCase{"Yes", "gtk-yes", {"Quit Program", "OK"}, 2, true},
                    ButtonCase{"No", "gtk-no", {"OK", "OK"}, 1, false},
                    ButtonCase{"Cancel", "gtk-cancel", {}, 0, false},
                    // Closing it is no refusal: the open survey still goes.
                    ButtonCase{"Closed", DialogAnswerer::CLOSE, {"OK", "OK"}, 1, false}),
    [](const testing::TestParamInfo<ButtonCase> &info) { return info.param.name; });

TEST_F(NetWindowTest, UploadAllWithNothingReady) {
  SurveyServer server(same_versions());
  use(server);
  DialogAnswerer dialogs;
  dialogs.answer("OK");

  window->upload_all_ready();

  // The notice replaces the question, and no update check follows, as the empty request list
  // shows.
  EXPECT_EQ("No Surveys Ready!", dialogs.last().title);
  EXPECT_TRUE(server.requests().empty());
}

// Like the cases for the button, but with no survey open, so there is no "No" and nothing for a
// separate flag to tell.
struct UploadAllCase {
  const char *name;
  const char *answer;  // to "Upload all surveys that are ready?"
  std::vector<const char *> then;
  size_t uploads;
};

// Runs "upload all" with two ready files, once for each answer in the table.
class UploadAllAnswer : public NetWindowTest, public testing::WithParamInterface<UploadAllCase> {};

TEST_P(UploadAllAnswer, UploadsOnlyOnYes) {
  const UploadAllCase &c = GetParam();
  SurveyServer server(same_versions());
  use(server);
  std::vector<std::string> paths = {ready("a.MAROLA-Survey"), ready("b.MAROLA-Survey")};
  DialogAnswerer dialogs;
  dialogs.answer(c.answer);
  for (const char *answer : c.then) dialogs.answer(answer);

  window->upload_all_ready();

  ASSERT_FALSE(dialogs.seen().empty());
  EXPECT_EQ("Upload all surveys that are ready?", dialogs.seen()[0].title);
  EXPECT_EQ("The following surveys are ready to be uploaded:\n\n" + paths[0] + "\n" + paths[1] +
                "\n\nUpload all of these now?\nClick Yes to upload all of them now, or\nClick "
                "Cancel to not upload anything yet.",
            dialogs.seen()[0].text);
  // "No" would mean the open survey alone. With none open it is not offered.
  EXPECT_EQ((std::vector<std::string>{"gtk-yes", "gtk-cancel"}), dialogs.seen()[0].buttons);
  size_t posts = 0;
  for (const auto &request : server.requests()) posts += request["method"] == "POST";
  EXPECT_EQ(c.uploads, posts);
  // The files must be gone from the ready folder after Yes and still be there after the other two
  // answers.
  for (const std::string &path : paths) EXPECT_EQ(c.uploads == 0, exists(path)) << path;
}

// Closing the question counts as cancelling here, whereas from the upload button it still sends
// the open survey.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadAllAnswer,
    testing::Values(UploadAllCase{"Yes", "gtk-yes", {"Quit Program", "OK"}, 2},
                    UploadAllCase{"Cancel", "gtk-cancel", {}, 0},
                    UploadAllCase{"Closed", DialogAnswerer::CLOSE, {}, 0}),
    [](const testing::TestParamInfo<UploadAllCase> &info) { return info.param.name; });

TEST_F(NetWindowTest, ClosingTheContinueQuestionStopsTheUploads) {
  // The first of two surveys is refused, so one is left over and the question about continuing has
  // to come.
  SurveyServer server(same_versions({"--fail-upload", "a.MAROLA-Survey"}));
  use(server);
  std::vector<std::string> paths = {ready("a.MAROLA-Survey"), ready("b.MAROLA-Survey")};
  DialogAnswerer dialogs;
  // The failure is confirmed, then both the question and the batch report are closed without a
  // button, and the update check gets its OK.
  dialogs.answer("OK").answer(DialogAnswerer::CLOSE).answer(DialogAnswerer::CLOSE).answer("OK");

  EXPECT_EQ(STATUS_OK, window->upload_surveys(paths));

  EXPECT_EQ((std::vector<std::string>{"Upload Failed!", "Continue uploading surveys?",
                                      "Upload Failed", "Program and Data are Up To Date"}),
            titles(dialogs));
  // With no survey accepted the text has neither a success count nor the explanation of the second
  // step.
  EXPECT_EQ("Failed to upload one survey.\n", dialogs.seen()[2].text);
  EXPECT_EQ((std::vector<std::string>{"Open Saved Survey", "Start New Survey", "Quit Program"}),
            dialogs.seen()[2].buttons);
  // The refused survey goes back to In Progress, while the one not yet tried keeps its place among
  // the ready ones.
  EXPECT_TRUE(exists(app->survey_dir(MyApp::IN_PROGRESS) + "/a.MAROLA-Survey"));
  EXPECT_TRUE(exists(paths[1]));
  auto requests = server.requests();
  ASSERT_EQ(3u, requests.size());  // one upload, then the two version queries
  EXPECT_EQ("POST", requests[0]["method"]);
  // Closing the report is no follow-up: the window stays.
  EXPECT_TRUE(window->get_visible());
}

TEST_F(NetWindowTest, UploadAllSavesTheChangedReadySurveyFirst) {
  SurveyServer server(same_versions());
  use(server);
  fill_in(*window);
  // Saved as ready first, so the file on disk has a bottom time of 45 and the edit below exists
  // just in the window.
  ASSERT_EQ(STATUS_OK, window->save_survey(MyApp::READY_TO_UPLOAD, SAVE_SILENT));
  window->conditions_page->bottom_time_entry->set_text("50");
  DialogAnswerer dialogs;
  // The first answer is for the question about all surveys. No question about unsaved changes
  // comes before it, as the edit is saved without asking.
  dialogs.answer("gtk-yes").answer("Quit Program").answer("OK");

  window->upload_all_ready();

  auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  // What was sent is looked at, not the file, to show that the save came before the upload.
  EXPECT_NE(std::string::npos, base64_decode(requests[0]["parts"][0]["data_b64"]).find("50"));
  EXPECT_TRUE(exists(uploaded(survey_name(*window))));
  EXPECT_EQ("Upload Successful", dialogs.seen()[1].title);
}

TEST_F(NetWindowTest, UploadThisSurveyFromTheMenuListsItAsUploaded) {
  SurveyServer server(same_versions());
  use(server);
  fill_in(*window);
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("OK");

  // The menu action leads to the same handler that other tests call by name, and it also saves a
  // survey that has no file yet.
  window->actions.at("FileUploadThis")->activate();

  EXPECT_EQ((std::vector<std::string>{"Upload Successful", "Program and Data are Up To Date"}),
            titles(dialogs));
  EXPECT_TRUE(window->survey.is_uploaded);
  StartPanel &start = *window->start_page;
  int member = 0;
  // The expected row is made with the program's own description of the file. The member number it
  // also hands back is not needed here.
  std::string listed = describe_survey_file(*app, window->survey.file_path, &member);
  // The receipt of the upload gives the day it went.
  const std::string today = receipt_time_now().substr(0, 10);
  EXPECT_EQ((std::vector<std::string>{"In Progress (none)", "Ready To Upload (none)", "Uploaded",
                                      "  " + listed + " - uploaded on " + today}),
            tree_rows(start.survey_tree_view, start.survey_columns.label.index()));
}

TEST_F(NetWindowTest, CheckForUpdatesFromTheHelpMenuAsksAboutUnsavedChangesFirst) {
  SurveyServer server(same_versions());
  use(server);
  {
    // The inner block ends this answerer before the second one is made, so that their dialogs do
    // not mix.
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    window->actions.at("HelpCheckForUpdates")->activate();
    EXPECT_EQ((std::vector<std::string>{"Program and Data are Up To Date"}), titles(dialogs));
    EXPECT_EQ(2u, server.requests().size());
  }
  // A chosen place is enough for the survey to count as changed.
  choose(location().subregion_box, "California");
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel");
  window->actions.at("HelpCheckForUpdates")->activate();
  EXPECT_EQ((std::vector<std::string>{"Survey Not Saved Yet!"}), titles(dialogs));
  // The count has not moved since the first check: cancelling the question stops the second one
  // before it reaches the server.
  EXPECT_EQ(2u, server.requests().size());
}

TEST_F(NetWindowTest, BusyCursorShowsOnlyWhileBlocked) {
  BusyCursor cursor(*window);
  cursor.set(true);
  // Fatal, because the cursor's type is read on the next line and there must be a cursor to ask.
  ASSERT_TRUE(window->get_window()->get_cursor());
  EXPECT_EQ(Gdk::WATCH, window->get_window()->get_cursor()->get_cursor_type());
  cursor.set(false);
  EXPECT_FALSE(window->get_window()->get_cursor());
}

}  // namespace

namespace {

// What the progress dialog over the window shows while an exchange waits.
struct ProgressWatch {
  // Starts a timer that fires about every 50 ms, but only while a main loop runs. Each tick counts
  // itself and looks for a visible progress dialog that is modal and belongs to the given window.
  explicit ProgressWatch(Gtk::Window &window) : window(window) {
    timer = Glib::signal_timeout().connect(
        [this] {
          ++ticks;
          for (Gtk::Window *toplevel : Gtk::Window::list_toplevels())
            if (toplevel->get_name() == ProgressWaiter::DIALOG_NAME && toplevel->get_visible())
              modal_over_window |= toplevel->get_modal() &&
                                   toplevel->get_transient_for() == &this->window;
          // True keeps the timer running for the next tick.
          return true;
        },
        50);
  }
  // The timer's function holds a pointer to this object, so it must be disconnected before the
  // object goes.
  ~ProgressWatch() { timer.disconnect(); }
  // A reference, so the watched window has to outlive the watch.
  Gtk::Window &window;
  sigc::connection timer;
  int ticks = 0;
  // Once true it stays true, because the ticks only add to it. The dialog will be gone by the time
  // the test looks.
  bool modal_over_window = false;
};

// True once the dialog's labels hold `text`.
std::function<bool(GtkDialog *)> shows(const std::string &text) {
  // The text is captured by value, as the function is called long after this one has returned.
  return [text](GtkDialog *dialog) {
    std::vector<Gtk::Widget *> todo = {Glib::wrap(GTK_WIDGET(dialog))};
    // Walks the widget tree with a list of its own in place of recursion: a widget is taken from
    // the end, checked if it is a label, and its children are added if it is a container.
    while (!todo.empty()) {
      Gtk::Widget *widget = todo.back();
      todo.pop_back();
      if (auto *label = dynamic_cast<Gtk::Label *>(widget))
        if (label->get_text().raw().find(text) != std::string::npos) return true;
      if (auto *container = dynamic_cast<Gtk::Container *>(widget))
        for (Gtk::Widget *child : container->get_children()) todo.push_back(child);
    }
    // Reached when no label has the text. For an answer to a progress dialog this means that it is
    // not yet time to press the button.
    return false;
  };
}

TEST_F(NetWindowTest, WindowGoesOnDrawingBehindTheProgressDialog) {
  SurveyServer server(same_versions({"--delay", "1"}));
  use(server);
  std::string path = ready("5-PNW-20240301-0900.MAROLA-Survey");
  DialogAnswerer dialogs;
  // The server waits one second, which allows about 20 ticks of 50 ms. The test asks for 10, which
  // leaves room for a slow machine.
  ProgressWatch watch(*window);

  EXPECT_EQ(STATUS_OK, window->upload_survey_file(path));

  // The main loop ran all the while: a blocked one would not have ticked.
  EXPECT_GE(watch.ticks, 10);
  EXPECT_TRUE(watch.modal_over_window);
  // The progress dialog is counted apart. It closed by itself without an answer, so the list of
  // answered dialogs below is empty.
  EXPECT_EQ(1, dialogs.progress_dialogs_shown());
  EXPECT_TRUE(dialogs.seen().empty());
  EXPECT_TRUE(exists(uploaded("5-PNW-20240301-0900.MAROLA-Survey")));
  EXPECT_FALSE(window->get_window()->get_cursor());
}

// Cancel once the survey has reached the server: it may keep it, so the
// diver is told, the receipt says so and the survey stays ready.
TEST_F(NetWindowTest, CancelAfterTheSurveyWentOutSaysTheServerMayHaveIt) {
  // The two seconds leave time to press Cancel after the request has arrived and before its answer
  // comes.
  SurveyServer server(same_versions({"--delay", "2"}));
  use(server);
  std::string path = ready("6-PNW-20240301-0900.MAROLA-Survey");
  window->survey.file_path = path;
  DialogAnswerer dialogs;
  dialogs
      .answer_progress("gtk-cancel",
                       [&](GtkDialog *dialog) {
                         // Both conditions are needed. The label alone could show before the
                         // request has arrived, and then the cancel would not be a late one.
                         return shows("Sending the survey 6-PNW-20240301-0900")(dialog) &&
                                server.requests().size() == 1;
                       })
      .answer("OK")
      .answer("OK");

  // The result is not checked here. The dialogs, the file and the receipt tell what happened.
  window->upload_and_report(path);

  // The flow goes on as after any failed upload: report, then the update check.
  ASSERT_EQ(3u, dialogs.seen().size());
  EXPECT_EQ(ProgressWaiter::TITLE, dialogs.seen()[0].title);
  EXPECT_EQ((std::vector<std::string>{"gtk-cancel"}), dialogs.seen()[0].buttons);
  EXPECT_EQ("Upload Cancelled", dialogs.seen()[1].title);
  // The wording differs from a failure, because the outcome on the server is not known.
  EXPECT_EQ("Upload cancelled after the survey was sent: the server may have received it. The "
            "survey stays in Ready To Upload.",
            dialogs.seen()[1].text);
  EXPECT_EQ("Program and Data are Up To Date", dialogs.seen()[2].title);
  // The survey stays where it was, so the diver can send it again after looking on the server.
  EXPECT_TRUE(exists(path));
  EXPECT_FALSE(window->survey.is_uploaded);
  const auto receipts =
      read_upload_receipts(app->survey_dir(MyApp::TOP_LEVEL) + "/upload-receipts.csv");
  ASSERT_EQ(1u, receipts.size());
  // The receipt has two flags: not known to be uploaded, but maybe received. A plain refusal would
  // have neither.
  EXPECT_FALSE(receipts[0].uploaded);
  EXPECT_TRUE(receipts[0].maybe_received);
  // The doubtful outcome also has to stand in the file as a result of its own, between "uploaded"
  // and "failed".
  EXPECT_NE(std::string::npos,
            read_test_file(app->survey_dir(MyApp::TOP_LEVEL) + "/upload-receipts.csv")
                .find(",server may have received it,"));
  // One request at a time: the version queries came after the upload ended.
  auto requests = server.requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("POST", requests[0]["method"]);
}

// In Upload All a cancelled survey stays ready and is not offered again.
TEST_F(NetWindowTest, UploadAllKeepsACancelledSurveyReady) {
  SurveyServer server(same_versions({"--delay", "2"}));
  use(server);
  std::vector<std::string> paths = {ready("a.MAROLA-Survey"), ready("b.MAROLA-Survey")};
  DialogAnswerer dialogs;
  // Cancel is pressed once the first request has arrived. Then follow the notice, "No" to going
  // on, the closed report and the update check.
  dialogs.answer_progress("gtk-cancel", [&](GtkDialog *) { return server.requests().size() == 1; })
      .answer("OK")
      .answer("gtk-no")
      .answer(DialogAnswerer::CLOSE)
      .answer("OK");

  window->upload_surveys(paths);

  EXPECT_EQ((std::vector<std::string>{ProgressWaiter::TITLE, "Upload Cancelled",
                                      "Continue uploading surveys?", "Upload Failed",
                                      "Program and Data are Up To Date"}),
            titles(dialogs));
  // The question lists what is still to be sent, which is b but not the cancelled a.
  EXPECT_NE(std::string::npos, dialogs.seen()[2].text.find(paths[1]));
  EXPECT_EQ(std::string::npos, dialogs.seen()[2].text.find(paths[0]));
  EXPECT_TRUE(exists(paths[0]));
  EXPECT_TRUE(exists(paths[1]));
  // A refused survey of a batch is moved here. A cancelled one is not, since nothing was found
  // wrong with it.
  EXPECT_FALSE(exists(app->survey_dir(MyApp::IN_PROGRESS) + "/a.MAROLA-Survey"));
}

TEST_F(DataUpdateTest, ArchiveProgressCountsBytesAndCancels) {
  // The rate keeps the archive on its way long enough for the byte count to appear and for Cancel
  // to be pressed.
  SurveyServer server({"--data-dir", served, "--archive-rate", "4000"});
  use(server);
  DataFileInfo *before = app->data_file_info;
  DialogAnswerer dialogs;
  // Waits for " of " in a label, the part between the bytes received and the total, so the cancel
  // falls in the middle of the download.
  dialogs.answer("gtk-yes")
      .answer_progress("gtk-cancel", shows(" of "))
      .answer("OK");

  // A cancelled download is reported as an error, while declining the offer beforehand gives
  // STATUS_CANCELLED.
  EXPECT_EQ(STATUS_ERROR, window->check_for_updates(CHOICE_NONE));

  ASSERT_EQ(3u, dialogs.seen().size());
  EXPECT_NE(std::string::npos, dialogs.seen()[1].text.find("Fetching the new data files…"))
      << dialogs.seen()[1].text;
  EXPECT_NE(std::string::npos, dialogs.seen()[1].text.find(" of ")) << dialogs.seen()[1].text;
  // The (1) marks the download step. A broken archive fails later, with the text for the
  // installation.
  EXPECT_EQ("Failed to download data update! (1)\ncancelled", dialogs.seen()[2].text);
  EXPECT_EQ(before, app->data_file_info);
  EXPECT_FALSE(exists(app->get_local_data_dir() + "/data-files"));
  // The part of the archive that had arrived is removed too, so it cannot be taken for a complete
  // one later.
  EXPECT_FALSE(exists(app->get_local_data_dir() + "/current-offline-data.tar.bz2"));
  EXPECT_TRUE(window->get_visible());
}

}  // namespace

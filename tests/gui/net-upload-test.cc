// Uploads, the update check and the data update in the real window, against
// the local survey server.
#include <ftw.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "app/status.h"
#include "net/upload.h"
#include "data/data-file-info.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "net/net-dialogs.h"
#include "survey-server.h"
#include "ui/drop-down-box.h"
#include "ui/start-panel.h"
#include "ui/survey-panel1.h"
#include "ui/survey-panel2.h"
#include "ui/member-panel.h"

namespace {

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  std::remove(path);
  return 0;
}

void remove_tree(const std::string &path) { nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

class NetWindowTest : public GuiTest {
 protected:
  // Every test starts without saved surveys or a downloaded data set.
  void SetUp() override {
    remove_tree(std::string(g_get_user_config_dir()) + "/MAROLA-Survey");
    remove_tree(std::string(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) +
                "/MAROLA-Survey");
    GuiTest::SetUp();
  }

  void use(const SurveyServer &server) {
    app->upload_url = server.upload_url();
    app->version_url = server.version_url();
    app->data_entry_page_url = "https://surveys.example.org/entry/";
  }

  // The server announces our own versions unless told otherwise.
  std::vector<std::string> same_versions(std::vector<std::string> extra = {}) {
    std::vector<std::string> options = {"--data-version", app->data_file_info->timestamp,
                                        "--data-updated", app->data_file_info->updated};
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
  }

  std::string ready(const std::string &name) {
    std::string path = app->survey_dir(MyApp::READY_TO_UPLOAD) + "/" + name;
    write_test_file(path, "<survey>" + name + "</survey>\n");
    return path;
  }

  std::string uploaded(const std::string &name) {
    return app->survey_dir(MyApp::UPLOADED) + "/" + name;
  }

  std::vector<std::string> titles(const DialogAnswerer &dialogs) {
    std::vector<std::string> result;
    for (const auto &seen : dialogs.seen()) result.push_back(seen.title);
    return result;
  }

  // Windows the check made in place of ours; deleted when the test ends.
  std::vector<SurveyWindow *> other_visible_windows() {
    std::vector<SurveyWindow *> found;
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
  window->survey.file_path = path;
  DialogAnswerer dialogs;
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
  EXPECT_EQ((std::vector<std::string>{"_OK", "Open Saved Survey", "Start New Survey",
                                      "Quit Program"}),
            dialogs.seen()[0].buttons);
  EXPECT_FALSE(exists(path));
  EXPECT_TRUE(exists(uploaded("12-PNW-20240301-0900.MAROLA-Survey")));
  EXPECT_EQ(uploaded("12-PNW-20240301-0900.MAROLA-Survey"), window->survey.file_path);
  EXPECT_TRUE(window->survey.is_uploaded);
  for (Gtk::Button *button : {window->save_button, window->ready_button, window->upload_button})
    EXPECT_FALSE(button->get_sensitive());
  auto requests = server.requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("POST", requests[0]["method"]);
  EXPECT_EQ("get-version=windows", requests[1]["query"]);
  EXPECT_EQ("get-version=data-files", requests[2]["query"]);
  EXPECT_FALSE(window->get_window()->get_cursor());
}

TEST_F(NetWindowTest, UploadingAnotherSurveyLeavesTheOpenOneAlone) {
  SurveyServer server(same_versions());
  use(server);
  std::string open = ready("1-PNW-20240301-0900.MAROLA-Survey");
  std::string other = ready("2-PNW-20240301-0900.MAROLA-Survey");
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
  SurveyServer server(same_versions({"--upload-status", "200"}));
  use(server);
  std::string path = ready("a.MAROLA-Survey");
  window->survey.file_path = path;
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("OK");

  EXPECT_EQ(STATUS_OK, window->upload_and_report(path));

  EXPECT_EQ((std::vector<std::string>{"Upload Failed!", "Program and Data are Up To Date"}),
            titles(dialogs));
  EXPECT_EQ("Failed to upload file: Unknown (error header missing)", dialogs.seen()[0].text);
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(path, window->survey.file_path);
  EXPECT_FALSE(window->survey.is_uploaded);
}

TEST_F(NetWindowTest, ThreeSurveysWithTheSecondFailing) {
  SurveyServer server(same_versions({"--fail-upload", "b.MAROLA-Survey"}));
  use(server);
  std::vector<std::string> paths = {ready("a.MAROLA-Survey"), ready("b.MAROLA-Survey"),
                                    ready("c.MAROLA-Survey")};
  window->survey.file_path = paths[1];
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("gtk-yes").answer("Quit Program").answer("OK");

  window->upload_surveys(paths);

  EXPECT_EQ((std::vector<std::string>{"Upload Failed!", "Continue uploading surveys?",
                                      "Upload Partially Successful",
                                      "Program and Data are Up To Date"}),
            titles(dialogs));
  // The first has gone to "Uploaded", the second back to "In Progress".
  EXPECT_EQ("Continue uploading remaining surveys?\n\n" + paths[2] +
                "\n\nClick Yes to contine uploading, or\nClick No to stop uploading.",
            dialogs.seen()[1].text);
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
  EXPECT_EQ(in_progress, window->survey.file_path);
  EXPECT_TRUE(exists(uploaded("a.MAROLA-Survey")));
  EXPECT_TRUE(exists(uploaded("c.MAROLA-Survey")));
  // "Quit Program" was carried out after the update check.
  EXPECT_FALSE(window->get_visible());
}

TEST_F(NetWindowTest, DeclinedDataUpdateChangesNothing) {
  SurveyServer server(same_versions({"--data-version", "2031-01-01 00:00:00"}));
  use(server);
  DataFileInfo *before = app->data_file_info;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel");

  EXPECT_EQ(STATUS_CANCELLED, window->check_for_updates(CHOICE_NONE));

  EXPECT_EQ((std::vector<std::string>{"New data files are available"}), titles(dialogs));
  EXPECT_EQ(before, app->data_file_info);
  EXPECT_TRUE(window->get_visible());
  EXPECT_TRUE(other_visible_windows().empty());
  EXPECT_EQ(2u, server.requests().size());
}

class DataUpdateTest : public NetWindowTest {
 protected:
  void SetUp() override {
    NetWindowTest::SetUp();
    served = make_test_dir("served") + "/data-files";
    g_mkdir(served.c_str(), 0755);
    GDir *dir = g_dir_open(window_data_set_dir().c_str(), 0, nullptr);
    while (const char *name = g_dir_read_name(dir))
      write_test_file(served + "/" + name, read_test_file(window_data_set_dir() + name));
    g_dir_close(dir);
    write_test_file(served + "/data-file-info.txt",
                    "version=1\ntimestamp=2031-01-01 00:00:00\nupdated=January 1, 2031\n");
  }
  void TearDown() override {
    for (SurveyWindow *other : other_visible_windows()) delete other;
    NetWindowTest::TearDown();
  }
  std::string served;
};

TEST_F(DataUpdateTest, AcceptedUpdateRebuildsTheWindowOnTheNewData) {
  SurveyServer server({"--data-dir", served});
  use(server);
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes").answer("OK");

  EXPECT_EQ(STATUS_DATA_RELOADED, window->check_for_updates(CHOICE_NONE));

  EXPECT_EQ((std::vector<std::string>{"New data files are available",
                                      "Data File Update Successful"}),
            titles(dialogs));
  EXPECT_NE(std::string::npos,
            dialogs.seen()[0].text.find("but data files updated January 1, 2031 are now"));
  EXPECT_EQ("2031-01-01 00:00:00", app->data_file_info->timestamp);
  EXPECT_FALSE(window->get_visible());
  EXPECT_EQ(1u, other_visible_windows().size());
  EXPECT_TRUE(exists(app->get_local_data_dir() + "/data-files/data-file-info.txt"));
}

TEST_F(DataUpdateTest, BrokenArchiveKeepsTheDataAndTheWindow) {
  SurveyServer server({"--data-dir", served, "--broken-archive"});
  use(server);
  DataFileInfo *before = app->data_file_info;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes").answer("OK");

  EXPECT_EQ(STATUS_ERROR, window->check_for_updates(CHOICE_NONE));

  ASSERT_EQ(2u, dialogs.seen().size());
  EXPECT_EQ(0u, dialogs.seen()[1].text.rfind("Failed to install data update! (2)", 0));
  EXPECT_NE(std::string::npos, dialogs.seen()[1].text.find("\nCommand returned 2"));
  EXPECT_EQ(before, app->data_file_info);
  EXPECT_TRUE(window->get_visible());
  EXPECT_TRUE(other_visible_windows().empty());
  EXPECT_FALSE(exists(app->get_local_data_dir() + "/data-files"));
}

TEST_F(DataUpdateTest, RebuiltWindowReopensTheSavedSurvey) {
  SurveyServer server({"--data-dir", served});
  use(server);
  choose(location().subregion_box, "California");
  location().zonecode_entry->set_text("42010001");
  ASSERT_EQ(STATUS_OK, window->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT));
  std::string saved = window->survey.file_path;
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes").answer("OK");

  EXPECT_EQ(STATUS_DATA_RELOADED, window->check_for_updates(CHOICE_NONE));

  std::vector<SurveyWindow *> others = other_visible_windows();
  ASSERT_EQ(1u, others.size());
  EXPECT_EQ(saved, others[0]->survey.file_path);
  EXPECT_EQ("CAL", others[0]->survey.subregion_code);
  EXPECT_EQ("42010001", others[0]->location_page->zonecode_entry->get_text());
}

TEST_F(NetWindowTest, BusyCursorShowsOnlyWhileBlocked) {
  BusyCursor cursor(*window);
  cursor.set(true);
  ASSERT_TRUE(window->get_window()->get_cursor());
  EXPECT_EQ(Gdk::WATCH, window->get_window()->get_cursor()->get_cursor_type());
  cursor.set(false);
  EXPECT_FALSE(window->get_window()->get_cursor());
}

TEST_F(NetWindowTest, UploadThisSurveySavesItReadyThenSendsAndListsItAsUploaded) {
  SurveyServer server(same_versions());
  use(server);
  member().member_id_entry->set_text("77");
  member().last_name_entry->set_text("Diver");
  SurveyPanel1 &place = location();
  choose(place.subregion_box, "California");
  choose(place.survey_subtype_box, "Fish");
  place.year_box->set_active(1);  // last year: never in the future
  place.month_box->select_id(7);
  place.mday_box->select_id(4);
  place.dive_start_box->set_active(0);
  place.zonecode_entry->set_text("42010001");
  SurveyPanel2 &conditions = *window->conditions_page;
  conditions.surface_temp_entry->set_text("60");
  conditions.bottom_temp_entry->set_text("55");
  conditions.bottom_time_entry->set_text("45");
  conditions.visibility_box->set_active(1);
  conditions.avg_depth_box->set_active(2);
  conditions.max_depth_box->set_active(3);
  conditions.current_box->set_active(1);
  conditions.habitat_box->set_active(0);
  window->abundance_target_species = 1;
  window->abun_menu(2);
  flush_events();
  DialogAnswerer dialogs;
  dialogs.answer("OK").answer("OK");

  window->actions.at("FileUploadThis")->activate();
  flush_events();

  EXPECT_EQ((std::vector<std::string>{"Upload Successful", "Program and Data are Up To Date"}),
            titles(dialogs));
  ASSERT_EQ(3u, server.requests().size());
  EXPECT_EQ("POST", server.requests()[0]["method"]);
  EXPECT_TRUE(window->survey.is_uploaded);
  EXPECT_EQ(0u, window->survey.file_path.rfind(app->survey_dir(MyApp::UPLOADED) + "/", 0))
      << window->survey.file_path;
  EXPECT_TRUE(exists(window->survey.file_path));
  std::vector<std::string> rows =
      tree_rows(window->start_page->survey_tree_view,
                window->start_page->survey_columns.label.index());
  ASSERT_EQ(4u, rows.size());
  EXPECT_EQ("Ready To Upload (none)", rows[1]);
  EXPECT_EQ("Uploaded", rows[2]);
}

TEST_F(NetWindowTest, CheckForUpdatesFromTheHelpMenuAsksAboutUnsavedChangesFirst) {
  SurveyServer server(same_versions());
  use(server);
  {
    DialogAnswerer dialogs;
    dialogs.answer("OK");
    window->actions.at("HelpCheckForUpdates")->activate();
    EXPECT_EQ((std::vector<std::string>{"Program and Data are Up To Date"}), titles(dialogs));
    EXPECT_EQ(2u, server.requests().size());
  }
  choose(location().subregion_box, "California");
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel");
  window->actions.at("HelpCheckForUpdates")->activate();
  EXPECT_EQ((std::vector<std::string>{"Survey Not Saved Yet!"}), titles(dialogs));
  EXPECT_EQ(2u, server.requests().size());
}

}  // namespace

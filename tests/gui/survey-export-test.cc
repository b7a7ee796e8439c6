// Exporting saved surveys from the start page and the File menu: the save
// dialog, what it exports for each choice, and the report.
#include "core/export/survey-export.h"

#include <glibmm/markup.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/base/report.h"
#include "core/base/status.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "core/survey/csv-table.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"

namespace {

// Filled by write_survey through format_message, which needs three arguments in this order: the
// member id, the day of July (two digits, so 4 becomes 04) and raw XML for the inside of the ids
// element. The last goes in as it is, so it has to be well-formed elements or an empty string.
const char *const SURVEY = R"(<?xml version="1.0" encoding="UTF-8"?>
<MAROLA-Survey version="1.0">
  <survey>
    <member_id>%d</member_id>
    <last_name>Diver</last_name>
    <subregion>CAL</subregion>
    <survey_subtype>3</survey_subtype>
    <year>2018</year>
    <month>07</month>
    <mday>%02d</mday>
    <dive_start>9</dive_start>
    <zonecode>42010001</zonecode>
    <ids>%s</ids>
  </survey>
</MAROLA-Survey>
)";

// Binary mode keeps the bytes unchanged, which matters for a workbook as much as for a table. A
// file that cannot be opened gives an empty string and no error, so the check on the content is
// what fails.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// GLib owns the string it returns, so it is copied here and not freed. The test environment has to
// define a Documents folder for this to have a value.
std::string documents() { return g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); }

std::string todays_name() {
  GDateTime *now = g_date_time_new_now_local();
  const std::string name = export_file_name(g_date_time_get_year(now), g_date_time_get_month(now),
                                            g_date_time_get_day_of_month(now));
  g_date_time_unref(now);
  return name;
}

// What the save dialog proposed, read while it is on screen.
struct Proposed {
  std::string folder;
  std::string name;
};

// Notes the folder and name the dialog proposes, then names the file `name`.
std::function<bool(GtkDialog *)> save_as(const std::string &name, Proposed &proposed) {
  // The name is copied into the callback but `proposed` is held by reference, so it has to outlive
  // the DialogAnswerer that keeps the callback; callers declare it first. False means the dialog
  // is not ready to be answered yet.
  return [name, &proposed](GtkDialog *dialog) {
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gchar *folder = gtk_file_chooser_get_current_folder(chooser);
    if (folder == nullptr) return false;
    proposed.folder = folder;
    g_free(folder);
    // Read before the new name is set below, which would overwrite the proposal. The chooser hands
    // out a newly allocated string, or null for none, which is noted as empty.
    gchar *current = gtk_file_chooser_get_current_name(chooser);
    proposed.name = current ? current : "";
    g_free(current);
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    return true;
  };
}

class SurveyExportWindow : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The base set-up has already made the window, so its list may show surveys left by an earlier
    // test. Removing the folders and then refreshing gives the disk and the start page the same
    // empty start.
    std::filesystem::remove_all(app->survey_dir(MyApp::TOP_LEVEL));
    window->start_page->refresh_survey_list();
  }

  void write_survey(MyApp::WhichDir which, const std::string &name, int member, int mday,
                    const std::string &ids) {
    std::ofstream(app->survey_dir(which) + "/" + name, std::ios::binary)
        << format_message(SURVEY, member, mday, ids.c_str());
  }

  // The file_name column of every data row of an exported table.
  static std::vector<std::string> exported_files(const std::string &path) {
    std::vector<std::string> names;
    const auto records = parse_csv_text(read_file(path));
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void. With
    // no records the loop below does not run and an empty list is returned.
    EXPECT_FALSE(records.empty());
    // Record 0 is the header and column 0 the file name, repeated for each row of a survey. A
    // survey with two species gives its name twice, one without species still gives it once.
    for (std::size_t i = 1; i < records.size(); ++i) names.push_back(records[i][0]);
    return names;
  }

  Glib::ustring label(int mday) const {
    return format_message("Fish - 2018-07-%02d at d9 - Lovers Point", mday);
  }
};

TEST_F(SurveyExportWindow, TheStartPageExportsTheChosenSurveyHeadingOrAll) {
  // With `two` in a and d, `one` in c and no species in b, the four surveys give 2 + 1 + 1 + 2 = 6
  // rows. The fifth file is not XML: the summary has to name it with its reason and leave it out
  // of both counts.
  const std::string one = "<species id=\"0001\" abun=\"1\" resp=\"31\"/>";
  const std::string two = one + "<species id=\"0002\" abun=\"2\" resp=\"32\"/>";
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 12, 1, two);
  write_survey(MyApp::IN_PROGRESS, "b.MAROLA-Survey", 345, 2, "");
  write_survey(MyApp::READY_TO_UPLOAD, "c.MAROLA-Survey", 12, 3, one);
  write_survey(MyApp::UPLOADED, "d.MAROLA-Survey", 12, 4, two);
  std::ofstream(app->survey_dir(MyApp::UPLOADED) + "/e.MAROLA-Survey") << "not a survey";
  window->start_page->refresh_survey_list();

  struct Case {
    std::string cursor;  // empty: no row chosen
    std::string file;
    std::vector<std::string> rows;
    std::string summary;
  };
  const std::string up = app->survey_dir(MyApp::UPLOADED);
  const Case cases[] = {
      {"",
       "all.csv",
       {"a.MAROLA-Survey", "a.MAROLA-Survey", "b.MAROLA-Survey", "c.MAROLA-Survey",
        "d.MAROLA-Survey", "d.MAROLA-Survey"},
       "Exported 4 surveys (6 rows) to " + documents() + "/all.csv.\n\nOne file was left out:\n" +
           up +
           "/e.MAROLA-Survey: Document not well-formed.\nLine 1, column 1 (fatal):\n"
           "Start tag expected, '<' not found\n"},
      {"Member ID 345",
       "member.csv",
       {"b.MAROLA-Survey"},
       "Exported 1 survey (1 row) to " + documents() + "/member.csv."},
      {"Ready To Upload",
       "ready.csv",
       {"c.MAROLA-Survey"},
       "Exported 1 survey (1 row) to " + documents() + "/ready.csv."},
      {label(4),
       "one.csv",
       {"d.MAROLA-Survey", "d.MAROLA-Survey"},
       "Exported 1 survey (2 rows) to " + documents() + "/one.csv."},
  };
  // The cases share one window and the cursor stays where a case put it, so the case without a
  // chosen row has to come first.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    StartPanel &start = *window->start_page;
    if (!c.cursor.empty())
      put_cursor_on(start.survey_tree_view, start.survey_columns.label.index(), c.cursor);
    Proposed proposed;
    DialogAnswerer dialogs;
    dialogs.answer("gtk-save", save_as(c.file, proposed)).answer("OK");
    start.export_button->clicked();
    flush_events();

    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[0].title, "Export Surveys");
    EXPECT_EQ(proposed.folder, documents());
    EXPECT_EQ(proposed.name, todays_name());
    EXPECT_EQ(dialogs.seen()[1].title, "Surveys Exported");
    // Shown as markup, so a path or a reason shows as written.
    EXPECT_EQ(dialogs.seen()[1].text, Glib::Markup::escape_text(c.summary));
    EXPECT_EQ(exported_files(documents() + "/" + c.file), c.rows);
  }
}

TEST_F(SurveyExportWindow, TheFileMenuOffersTheExportAndCancelWritesNothing) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 12, 1, "");
  window->start_page->refresh_survey_list();
  const std::string proposed_path = documents() + "/" + todays_name();
  // A file left by an earlier export of the same day would make the last check fail although
  // Cancel wrote nothing.
  std::filesystem::remove(proposed_path);
  ASSERT_TRUE(window->actions.count("FileExport"));
  EXPECT_EQ(window->actions["FileExport"]->property_label().get_value(), "_Export Surveys…");
  DialogAnswerer dialogs;
  dialogs.answer("gtk-cancel");
  window->actions["FileExport"]->activate();
  flush_events();
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.seen()[0].title, "Export Surveys");
  EXPECT_FALSE(std::filesystem::exists(proposed_path));
}

TEST_F(SurveyExportWindow, WithoutSurveysThereIsNothingToExport) {
  DialogAnswerer dialogs;
  dialogs.answer("OK");
  EXPECT_EQ(window->export_surveys_dialog(), STATUS_CANCELLED);
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.last().title, "Nothing To Export");
  EXPECT_EQ(dialogs.last().text, "There are no saved surveys to export.");
}

// The choice buttons of the save dialog's "What to export".
void find_radios(GtkWidget *widget, std::vector<GtkWidget *> &found) {
  // A widget is looked at before its children, so buttons are found in the order their containers
  // hold them. gtk_container_forall also visits internal children, which gtk_container_foreach
  // would pass over.
  if (GTK_IS_RADIO_BUTTON(widget)) found.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget *child, gpointer data) {
          // GTK takes a plain C callback, so the lambda can capture nothing and the list comes in
          // through the data pointer.
          find_radios(child, *static_cast<std::vector<GtkWidget *> *>(data));
        },
        &found);
}

struct Scope {
  std::vector<std::string> labels;  // of the three choices
  std::string active;               // the label chosen when the dialog came
};

// Notes the choices, takes the one whose label starts with `take` (none:
// leaves the default), picks the file type `filter` (empty: leaves it) and
// names the file `name`.
std::function<bool(GtkDialog *)> export_as(const std::string &name, const std::string &take,
                                           const std::string &filter, Scope &scope) {
  // The texts are copied because the callback runs after export_as has returned. `scope` is a
  // reference and has to live as long as the callback does.
  return [=, &scope](GtkDialog *dialog) {
    // Ready once the chooser has its folder.
    gchar *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
    if (folder == nullptr) return false;
    g_free(folder);
    std::vector<GtkWidget *> radios;
    find_radios(GTK_WIDGET(dialog), radios);
    // Any other number means the choices are not in place yet, so the answer is put off.
    if (radios.size() != 3) return false;
    scope.labels.clear();
    for (GtkWidget *radio : radios) {
      const std::string label = gtk_button_get_label(GTK_BUTTON(radio));
      scope.labels.push_back(label);
      // Noted before a button is switched on, because turning one radio button on turns the others
      // of its group off. The default therefore has to come no later in the list than the label
      // taken; in the cases that have a `take` it is the first of the three.
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio))) scope.active = label;
      if (!take.empty() && label.rfind(take, 0) == 0)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
    }
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    if (!filter.empty()) {
      // The list is the caller's to free but the filters in it belong to the chooser, hence
      // g_slist_free without freeing the elements.
      GSList *filters = gtk_file_chooser_list_filters(chooser);
      for (GSList *f = filters; f; f = f->next)
        if (filter == gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)))
          gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(f->data));
      g_slist_free(filters);
    }
    // Set after the file type, since choosing a type can change the extension of the name in the
    // box.
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    return true;
  };
}

// `name` becomes part of the test's name and of the exported file's name, so it has to be unique
// and made of letters, digits and underscores. `take` and `expect_default` are compared with the
// start of a label.
struct ChoiceCase {
  const char *name;
  bool on_start_page;
  const char *take;  // the label's start; empty: the default
  const char *expect_default;
  std::vector<std::string> rows;
};

class ExportChoice : public SurveyExportWindow, public testing::WithParamInterface<ChoiceCase> {};

// The dialog says what it exports; without the start page in view a chosen
// row does not count, and every choice can be made.
TEST_P(ExportChoice, ExportsWhatIsChosenInTheDialog) {
  const ChoiceCase &c = GetParam();
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 12, 1, "");
  write_survey(MyApp::READY_TO_UPLOAD, "c.MAROLA-Survey", 12, 3, "");
  write_survey(MyApp::READY_TO_UPLOAD, "d.MAROLA-Survey", 12, 4, "");
  window->start_page->refresh_survey_list();
  StartPanel &start = *window->start_page;
  // The cursor is on the row of c in every case. With the start page in view the default is that
  // survey alone; from the member page it is all three.
  put_cursor_on(start.survey_tree_view, start.survey_columns.label.index(), label(3));
  window->go_to_page(c.on_start_page ? start.page_number : window->member_page->page_number);
  flush_events();
  Scope scope;
  DialogAnswerer dialogs;
  const std::string file = std::string("choice-") + c.name + ".csv";
  std::filesystem::remove(documents() + "/" + file);
  dialogs.answer("gtk-save", export_as(file, c.take, "", scope))
      .answer("OK");
  window->actions.at("FileExport")->activate();
  flush_events();
  EXPECT_EQ(scope.labels,
            (std::vector<std::string>{"The chosen survey: " + label(3),
                                      "The surveys under \"Ready To Upload\" (2 surveys)",
                                      "All saved surveys (3 surveys)"}));
  EXPECT_EQ(scope.active.rfind(c.expect_default, 0), 0u) << scope.active;
  EXPECT_EQ(exported_files(documents() + "/" + file), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExportChoice,
    testing::Values(
        ChoiceCase{"start_page_default", true, "", "The chosen survey", {"c.MAROLA-Survey"}},
        ChoiceCase{"other_page_default",
                   false,
                   "",
                   "All saved surveys",
                   {"a.MAROLA-Survey", "c.MAROLA-Survey", "d.MAROLA-Survey"}},
        ChoiceCase{"heading",
                   true,
                   "The surveys under",
                   "The chosen survey",
                   {"c.MAROLA-Survey", "d.MAROLA-Survey"}},
        ChoiceCase{"all",
                   true,
                   "All saved",
                   "The chosen survey",
                   {"a.MAROLA-Survey", "c.MAROLA-Survey", "d.MAROLA-Survey"}}),
    [](const testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

// The workbook type puts its extension on the proposed name and writes a
// workbook (a zip archive), not a CSV text.
TEST_F(SurveyExportWindow, TheWorkbookTypeWritesAnXlsxFile) {
  write_survey(MyApp::IN_PROGRESS, "a.MAROLA-Survey", 12, 1, "");
  window->start_page->refresh_survey_list();
  std::filesystem::remove(documents() + "/book.xlsx");
  Scope scope;
  std::string typed, proposed;
  std::string written;
  {
  // The inner block ends this answerer before the second export makes its own. `written` is
  // declared outside it because the second half compares the file with it.
  DialogAnswerer dialogs;
  dialogs
      .answer("gtk-save",
              [&](GtkDialog *dialog) {
                if (!export_as("", "", "Spreadsheet workbooks (.xlsx)", scope)(dialog))
                  return false;
                // The name as the file type left it, then ours without extension.
                typed = todays_name();
                // The workbook type is already active here, so the first type is set and then the
                // second. The switch then happens with a known name in the box, and the chooser
                // has to change that name's extension.
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), typed.c_str());
                GSList *filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
                gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog),
                                            GTK_FILE_FILTER(filters->data));
                gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog),
                                            GTK_FILE_FILTER(filters->next->data));
                g_slist_free(filters);
                gchar *name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
                proposed = name;
                g_free(name);
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "book");
                return true;
              })
      .answer("OK");
  window->export_surveys_dialog();
  flush_events();
  // The name typed in the dialog, not one made again after it: a run that
  // crosses midnight would otherwise compare two days.
  std::string expected = typed;
  // Takes off the last four characters, the length of ".csv", and puts the five of ".xlsx" in
  // their place.
  expected.replace(expected.size() - 4, 4, ".xlsx");
  EXPECT_EQ(proposed, expected);
  written = read_file(documents() + "/book.xlsx");
  EXPECT_EQ(written.substr(0, 2), "PK");
  EXPECT_EQ(dialogs.last().title, "Surveys Exported");
  }

  // The same short name again: the file the extension makes is asked about.
  DialogAnswerer again;
  again
      .answer("gtk-save",
              [&](GtkDialog *dialog) {
                if (!export_as("book", "", "Spreadsheet workbooks (.xlsx)", scope)(dialog))
                  return false;
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "book");
                return true;
              })
      .answer("gtk-cancel");
  // Cancel in the question about replacing ends the whole export as cancelled, and the first
  // workbook has to stay byte for byte.
  EXPECT_EQ(window->export_surveys_dialog(), STATUS_CANCELLED);
  flush_events();
  EXPECT_EQ(again.last().title, "Replace the file?");
  EXPECT_EQ(again.last().text,
            Glib::Markup::escape_text("A file named \"book.xlsx\" already exists. Replace it?"));
  EXPECT_EQ(read_file(documents() + "/book.xlsx"), written);
}

}  // namespace

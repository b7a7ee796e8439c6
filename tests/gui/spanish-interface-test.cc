// The window in Spanish: every page, menu and main dialog shows no English
// text (only data-set texts and names), and a survey saved in Spanish is the
// same file, byte for byte, as the one saved in English.  The test command
// runs this process under LC_ALL=C.UTF-8 and LANGUAGE=es with the build's
// catalogue.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "core/base/language.h"
#include "core/base/status.h"
#include "core/export/survey-export.h"
#include "core/survey/recovery.h"
#include "dialog-answerer.h"
#include "gui-fixture.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/my-dives-view.h"
#include "gui/pages/start-panel.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/window/window-recovery.h"

namespace {

// A file that cannot be opened gives an empty string and no error, so a caller that compares two
// results must first check that they hold something. Binary mode keeps line ends as they are on
// disk, which the byte-for-byte comparison needs.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Without the variable the test must be started from the top of the source tree, since "." is then
// the folder that po/es.po is looked for under.
std::string source_root() {
  const char *root = std::getenv("MAROLA_SOURCE_ROOT");
  return root ? root : ".";
}

// The interface's language from here on; windows made later show it.
void use_language(const char *language) {
  // A static initialiser runs on the first call alone, so the catalogue folder is bound once per
  // process; later calls change just the LANGUAGE variable and the locale.
  static const bool bound = [] {
    const char *dir = std::getenv("MAROLA_CATALOGUE_DIR");
    setup_language(dir ? dir : "build/po");
    return true;
  }();
  (void)bound;
  // TRUE overwrites the value the test command set. The variable must change before setlocale()
  // runs, because the lookups that follow read the new value.
  g_setenv("LANGUAGE", language, TRUE);
  std::setlocale(LC_ALL, "");  // drops what the catalogue lookups kept
}

// Names, addresses and the folder and file names on disk, which stay as
// they are in every language.
const char *const KEPT_AS_THEY_ARE[] = {
    "MAROLA Survey", "MAROLA-Survey", "MAROLA", "Nautiren", "NOT-GC", "ISL", "In Progress",
    "Ready To Upload", "Uploaded", "upload-receipts.csv", "data-files", "__all__"};

// Words of Spanish texts that English uses too (key names among them).
const std::set<std::string> SHARED_WORDS = {"data", "enter", "error", "file",      "files",
                                            "help", "info",  "off",   "red",       "subregion",
                                            "tab",  "use",   "windows"};

// Takes out what no translation would change, before words are cut from the text. A run of
// characters with a slash in it goes as a whole: of "see docs/help.txt now" just "see" and "now"
// stay.
std::string plain_words(std::string text) {
  // Markup, addresses and paths.
  static const std::regex dropped(R"(<[^>]*>|&#?\w+;|\S+@\S+|\S*/\S*|www\.\S+)");
  // A space stands in for each dropped piece, so that the words on its two sides do not run
  // together into one.
  text = std::regex_replace(text, dropped, " ");
  // The order of the list matters: "MAROLA Survey" is taken out before "MAROLA". The other way
  // round, "MAROLA" would go first and leave "Survey" behind to be reported as an English word.
  for (const char *kept : KEPT_AS_THEY_ARE) {
    // Each round searches from the start again. It ends because the single space put in holds none
    // of the kept names.
    for (size_t at; (at = text.find(kept)) != std::string::npos;)
      text.replace(at, std::strlen(kept), " ");
  }
  return text;
}

// The words of a text, lower case, of three letters or more.
std::set<std::string> words_of(const std::string &text) {
  std::set<std::string> words;
  // As a Glib::ustring the text is walked by characters and not by bytes, so an accented letter
  // counts as one letter and does not split its word.
  const Glib::ustring plain(plain_words(text));
  Glib::ustring word;
  // Ends the word being gathered. Words of one or two letters are thrown away, and size() counts
  // characters: "año" has three and is kept, though it takes four bytes. Two separators in a row
  // give an empty word, which the length test drops too.
  auto flush = [&] {
    if (word.size() >= 3) words.insert(word.lowercase().raw());
    word.clear();
  };
  for (gunichar c : plain) {
    if (g_unichar_isalpha(c))
      word += c;
    else
      flush();
  }
  // A text that ends in a letter has no separator after its last word, so that word is stored
  // here.
  flush();
  return words;
}

// Undoes the escapes of a quoted catalogue string: \n and \t become the control characters, and
// any other escaped character stands for itself, so \" gives a plain quote. A lone backslash at
// the very end is kept as it is.
std::string unescaped(const std::string &quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

// English words: those of the catalogue's English texts that their Spanish
// translations do not keep, less the words of the data set, whose texts are
// not translated.
class EnglishWords {
 public:
  // The catalogue must be read first, since the two steps after it just take words away. File
  // names are joined to data_set_dir without a separator, so the folder has to end in a slash.
  EnglishWords(const std::string &catalogue, const std::string &data_set_dir) {
    read_catalogue(catalogue);
    GDir *dir = g_dir_open(data_set_dir.c_str(), 0, nullptr);
    // A folder that cannot be opened leaves dir null and the loop is skipped; then no data-set
    // words are taken out and their English shows up in the report.
    while (const char *name = dir ? g_dir_read_name(dir) : nullptr)
      for (const std::string &w : words_of(read_file(data_set_dir + name))) english.erase(w);
    if (dir) g_dir_close(dir);
    for (const std::string &w : SHARED_WORDS) english.erase(w);
  }

  // Gives each English word of the text once and in alphabetical order, because words_of() returns
  // a sorted set. An empty result means that the text passes.
  std::vector<std::string> in(const std::string &text) const {
    std::vector<std::string> found;
    for (const std::string &w : words_of(text))
      if (english.count(w)) found.push_back(w);
    return found;
  }
  // Lets the caller notice a catalogue that was not read: with no words in the set, every text
  // would pass.
  size_t size() const { return english.size(); }

 private:
  // Reads the catalogue line by line. An entry runs from one msgid to the next; its English and
  // Spanish strings are gathered through the filling pointer, which stays null until the first
  // msgid so that nothing before it is taken.
  void read_catalogue(const std::string &path) {
    std::ifstream in(path);
    std::string line, english_text, spanish_text, *filling = nullptr;
    // Compares one entry's two texts and empties them for the next. For "Total species" translated
    // as "Total de especies", "total" is in both and is left out, while "species" goes into the
    // set.
    auto finish = [&] {
      const std::set<std::string> kept = words_of(spanish_text);
      for (const std::string &w : words_of(english_text))
        if (!kept.count(w)) english.insert(w);
      english_text.clear();
      spanish_text.clear();
    };
    while (std::getline(in, line)) {
      // A new msgid closes the entry before it. msgid_plural has the same beginning but belongs to
      // the entry already open, so it must not close it.
      if (line.rfind("msgid", 0) == 0 && line.rfind("msgid_plural", 0) != 0) finish();
      // This also matches msgid_plural, so the singular and the plural English texts are gathered
      // together. In the same way the next test takes msgstr[0] and msgstr[1].
      if (line.rfind("msgid", 0) == 0) filling = &english_text;
      if (line.rfind("msgstr", 0) == 0) filling = &spanish_text;
      // Continuation lines hold just a quoted string and go to whichever text is being filled.
      // Lines that start with # are skipped, entries commented out with #~ among them. The space
      // added after each piece keeps the last word of one string apart from the first of the next.
      const size_t quote = line.find('"');
      if (filling && quote != std::string::npos && line[0] != '#')
        *filling += unescaped(line.substr(quote + 1, line.rfind('"') - quote - 1)) + " ";
    }
    // No msgid follows the last entry, so it has to be closed here or its words would be lost.
    finish();
  }

  // Lower-case words, as words_of() makes them; a lookup with a capital letter would find nothing.
  std::set<std::string> english;
};

struct Shown {
  // Names the widget in a failure report, since the text alone may not tell where in the window it
  // stands.
  std::string where;
  std::string text;
};

// Gives the widget's type and, where it has one, its builder name. Widgets made in code may have
// no such name, and then the type stands alone.
std::string where_of(GtkWidget *widget) {
  const char *id = GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
  return std::string(G_OBJECT_TYPE_NAME(widget)) + (id ? std::string(" ") + id : "");
}

// GTK answers null for a tooltip, title or placeholder that is not set, so null and empty texts
// are dropped here instead of in each caller.
void add(std::vector<Shown> &out, GtkWidget *widget, const char *text) {
  if (text && *text) out.push_back({where_of(widget), text});
}

// collect() and collect_child() call each other, so one of them has to be declared ahead.
void collect(GtkWidget *widget, std::vector<Shown> &out);

// Has the shape gtk_container_forall() asks for; the list being filled travels through the untyped
// data pointer.
void collect_child(GtkWidget *child, gpointer data) {
  collect(child, *static_cast<std::vector<Shown> *>(data));
}

// Every text the widget and the widgets inside it show: labels, button and
// menu labels, tooltips, placeholders, column titles, tabs, titles.
void collect(GtkWidget *widget, std::vector<Shown> &out) {
  // gtk_label_get_text() gives the text as it shows on screen, without markup tags or the
  // underscores of keyboard shortcuts, so neither can split a word.
  if (GTK_IS_LABEL(widget)) add(out, widget, gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_ENTRY(widget)) add(out, widget, gtk_entry_get_placeholder_text(GTK_ENTRY(widget)));
  if (GTK_IS_WINDOW(widget)) add(out, widget, gtk_window_get_title(GTK_WINDOW(widget)));
  // GTK hands over a new copy of the tooltip, which the caller has to free. add() has copied it
  // into a std::string by then.
  if (gchar *tip = gtk_widget_get_tooltip_text(widget)) {
    add(out, widget, tip);
    g_free(tip);
  }
  if (GTK_IS_TREE_VIEW(widget)) {
    // The list is the caller's to free, but the columns in it still belong to the tree.
    GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(widget));
    for (GList *c = columns; c; c = c->next)
      add(out, widget, gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(c->data)));
    g_list_free(columns);
  }
  if (GTK_IS_NOTEBOOK(widget)) {
    GtkNotebook *notebook = GTK_NOTEBOOK(widget);
    // A tab whose label is not a plain GtkLabel gives null here, which add() drops.
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i)
      add(out, widget, gtk_notebook_get_tab_label_text(notebook, gtk_notebook_get_nth_page(notebook, i)));
  }
  // A submenu is attached to its item and is not a child of it, so the walk over children would
  // miss it.
  if (GTK_IS_MENU_ITEM(widget)) {
    if (GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) collect(submenu, out);
  }
  // forall also visits the internal children that a container adds for itself, which foreach
  // leaves out. Visibility is not looked at, so the texts of hidden widgets and of the pages not
  // in front are gathered as well.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect_child, &out);
}

std::vector<Shown> texts_of(Gtk::Widget &widget) {
  std::vector<Shown> out;
  collect(GTK_WIDGET(widget.gobj()), out);
  return out;
}

// A small survey of the Florida subregion, whose species have Spanish names.
void fill_in_florida(SurveyWindow &w) {
  w.member_page->member_id_entry->set_text("77");
  w.member_page->last_name_entry->set_text("Buzo");
  w.location_page->subregion_box->select_label("Florida");
  w.location_page->survey_subtype_box->select_id(10);
  // set_active() is given a place in the list, while the boxes below are chosen by id. The year is
  // thus whatever the second row holds, and the survey does not depend on a fixed year.
  w.location_page->year_box->set_active(1);
  w.location_page->month_box->select_id(3);
  w.location_page->mday_box->select_id(21);
  w.location_page->dive_start_box->select_id(7);
  SurveyPanel2 &conditions = *w.conditions_page;
  conditions.temp_units_box->select_id(0);
  conditions.surface_temp_entry->set_text("80");
  conditions.bottom_temp_entry->set_text("78");
  conditions.bottom_time_entry->set_text("50");
  conditions.visibility_box->set_active(2);
  conditions.avg_depth_box->set_active(1);
  conditions.max_depth_box->set_active(2);
  conditions.current_box->set_active(1);
  conditions.habitat_box->set_active(1);
  // abun_menu() marks the species named in abundance_target_species, so the target must be set
  // before the call. The argument is the abundance code, here 1 for species 1.
  w.abundance_target_species = 1;
  w.abun_menu(1);
}

// California, with Celsius, a zone and two species.
void fill_in_california(SurveyWindow &w) {
  w.member_page->member_id_entry->set_text("123");
  w.member_page->last_name_entry->set_text("Diver");
  w.location_page->subregion_box->select_label("California");
  w.location_page->survey_subtype_box->select_id(3);
  w.location_page->year_box->set_active(1);
  w.location_page->month_box->select_id(7);
  w.location_page->mday_box->select_id(4);
  w.location_page->dive_start_box->select_id(9);
  w.location_page->zonecode_entry->set_text("42010001");
  SurveyPanel2 &conditions = *w.conditions_page;
  conditions.temp_units_box->select_id(1);
  conditions.surface_temp_entry->set_text("15");
  conditions.bottom_time_entry->set_text("45");
  conditions.visibility_box->set_active(1);
  conditions.avg_depth_box->set_active(1);
  conditions.max_depth_box->set_active(2);
  conditions.current_box->set_active(1);
  conditions.habitat_box->set_active(0);
  // The number serves as species id and as abundance code: species 1 gets code 1 and species 2
  // gets code 2, so the saved file holds two different marks.
  for (int species : {1, 2}) {
    w.abundance_target_species = species;
    w.abun_menu(species);
  }
}

// California's species-only type: species marked present, no conditions.
void fill_in_species_only(SurveyWindow &w) {
  w.member_page->member_id_entry->set_text("9");
  w.member_page->last_name_entry->set_text("Pez");
  w.location_page->subregion_box->select_label("California");
  w.location_page->survey_subtype_box->select_id(4);
  w.location_page->year_box->set_active(2);
  w.location_page->month_box->select_id(12);
  w.location_page->mday_box->select_id(31);
  w.conditions_page->bottom_time_entry->set_text("30");
  // Species 2 is marked with code 1. Of the conditions only the bottom time was filled in, as this
  // survey type asks for little more than the species.
  w.abundance_target_species = 2;
  w.abun_menu(1);
}

class SpanishTest : public GuiTest {
 protected:
  void SetUp() override {
    // The language has to be set before the base class sets up, because a window takes its texts
    // from the language in force when it is made.
    use_language("es");
    GuiTest::SetUp();
    // Surveys and recovery files left by an earlier test would add rows or dialogs to this one.
    // The list is refreshed afterwards so that the start page shows the emptied folder.
    std::filesystem::remove_all(app->survey_dir(MyApp::TOP_LEVEL));
    std::filesystem::remove_all(recovery_folder());
    window->start_page->refresh_survey_list();
  }

  // Every text shown, with the English words it still has.
  static std::string english_left(const std::vector<Shown> &texts) {
    // Being static, the word set is built on the first call and shared by the later cases of the
    // process. The size check below runs each time, since an empty set would make every text pass.
    static const EnglishWords english(source_root() + "/po/es.po", window_data_set_dir());
    EXPECT_GT(english.size(), 300u) << "the catalogue was not read";
    // One line for each text that still holds English, with the words found in it. An empty report
    // means success, which is why callers compare the result with "".
    std::string report;
    for (const Shown &shown : texts) {
      const std::vector<std::string> words = english.in(shown.text);
      if (words.empty()) continue;
      report += "\n  " + shown.where + ": \"" + shown.text + "\" (";
      for (const std::string &w : words) report += " " + w;
      report += " )";
    }
    return report;
  }

};

void visit_every_page(SurveyWindow &w) {
  for (SurveyPage *page : std::initializer_list<SurveyPage *>{
           w.start_page, w.member_page, w.location_page, w.conditions_page, w.listed_page,
           w.unlisted_page, w.confirm_page}) {
    // Each page is brought to the front and the waiting events are run before the next, so that
    // texts a page sets when it is entered are in place when they are read.
    w.go_to_page(page->page_number);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}

// What a case does before the texts are read, and where it reads them: the
// window, or the dialog its action opens (closed from its frame afterwards,
// unless `answer` names the button).
struct WalkCase {
  // Also becomes the name of the gtest case, so it may hold just letters, digits and underscores.
  const char *name;
  std::function<void(SurveyWindow &)> act;
  bool opens_dialog = false;
  const char *answer = DialogAnswerer::CLOSE;
  bool records_view = false;  // reads the My Dives window instead of the survey window
};

// Without this gtest would print the raw bytes of the struct when a case fails.
void PrintTo(const WalkCase &c, std::ostream *os) { *os << c.name; }

class SpanishWindow : public SpanishTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SpanishWindow, ShowsNoEnglishText) {
  const WalkCase &c = GetParam();
  std::vector<Shown> texts;
  if (c.opens_dialog) {
    DialogAnswerer dialogs;
    // The texts are read inside the callback, while the dialog is still open; once the action
    // returns, the dialog has been answered and there is nothing left to read.
    dialogs.answer(c.answer, [&texts](GtkDialog *dialog) {
      collect(GTK_WIDGET(dialog), texts);
      return true;
    });
    c.act(*window);
    // Exactly one dialog is expected. None would mean that the action did not ask, and a second
    // one would have gone unexamined.
    ASSERT_EQ(dialogs.seen().size(), 1u);
  } else {
    c.act(*window);
    flush_events();
    if (c.records_view) {
      ASSERT_TRUE(window->my_dives_view);
      texts = texts_of(*window->my_dives_view);
      window->my_dives_view->hide();
      flush_events();
    } else {
      texts = texts_of(*window);
    }
    // Cell renderers draw the survey rows and no widget holds their text, so collect() cannot see
    // them; they are read from the tree's model instead.
    for (const std::string &row :
         tree_rows(window->start_page->survey_tree_view, window->start_page->survey_columns.label.index()))
      texts.push_back({"start page row", row});
  }
  // An empty list would pass the check below without anything having been looked at.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(english_left(texts), "");
}

// Saving writes the file, and the refresh makes the start page read the folder again, so the row
// is there when the texts are gathered.
void save_one(SurveyWindow &w) {
  fill_in_florida(w);
  ASSERT_EQ(w.save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
  w.start_page->refresh_survey_list();
}

INSTANTIATE_TEST_SUITE_P(
    PagesMenusAndDialogs, SpanishWindow,
    ::testing::Values(
        WalkCase{"EmptyStartPage", [](SurveyWindow &) {}},
        WalkCase{"SavedSurveysOnTheStartPage",
                 [](SurveyWindow &w) {
                   save_one(w);
                 }},
        WalkCase{"EveryPageOfASurveyUnderWay",
                 [](SurveyWindow &w) {
                   fill_in_florida(w);
                   visit_every_page(w);
                 }},
        WalkCase{"ConfirmationVerdicts",
                 [](SurveyWindow &w) {
                   // These values are meant to be refused, so that the confirmation page has to
                   // word its verdicts: a temperature of 300 is above the upper limit in either
                   // unit, 2 minutes is an unusual bottom time, and a zone code of one digit is
                   // incomplete.
                   w.location_page->subregion_box->select_label("Florida");
                   w.location_page->survey_subtype_box->select_id(10);
                   w.conditions_page->surface_temp_entry->set_text("300");
                   w.conditions_page->bottom_time_entry->set_text("2");
                   w.location_page->zonecode_entry->set_text("1");
                   visit_every_page(w);
                 }},
        WalkCase{"QuickEntryStatus",
                 [](SurveyWindow &w) {
                   fill_in_florida(w);
                   w.go_to_page(w.listed_page->page_number);
                   // An unfinished name is enough to make the quick entry describe what it has
                   // matched so far.
                   w.listed_page->quick_entry.entry->set_text("cach");
                 }},
        WalkCase{"MyDives",
                 [](SurveyWindow &w) {
                   save_one(w);
                   w.show_my_dives();
                 },
                 false, DialogAnswerer::CLOSE, true},
        WalkCase{"About", [](SurveyWindow &w) { w.on_help_about(""); }, true},
        WalkCase{"Contact", [](SurveyWindow &w) { w.on_help_contact(""); }, true},
        WalkCase{"Instructions",
                 [](SurveyWindow &w) { w.on_help_instructions(""); }, true},
        WalkCase{"ReleaseNotes",
                 [](SurveyWindow &w) { w.on_help_release_notes(""); }, true},
        WalkCase{"UnsavedChangesQuestion",
                 [](SurveyWindow &w) {
                   // Filling in the survey leaves changes that are not saved, which is what makes
                   // close_survey() ask. The answer is to cancel, so the survey stays open.
                   fill_in_florida(w);
                   w.close_survey();
                 },
                 true, "gtk-cancel"},
        WalkCase{"SpeciesLossQuestion",
                 [](SurveyWindow &w) {
                   // The species marked for Florida would be lost with the move to California, so
                   // the window asks first. Cancel answers the question without giving them up.
                   fill_in_florida(w);
                   w.location_page->subregion_box->select_label("California");
                 },
                 true, "gtk-cancel"},
        WalkCase{"SurveySaved",
                 [](SurveyWindow &w) {
                   fill_in_florida(w);
                   w.save_survey(MyApp::IN_PROGRESS, SAVE_INTERACTIVE);
                 },
                 true},
        WalkCase{"NothingToExport",
                 [](SurveyWindow &w) { w.export_surveys_dialog(); }, true},
        WalkCase{"SaveRefusedWithoutALocation",
                 [](SurveyWindow &w) {
                   w.save_survey(MyApp::IN_PROGRESS, SAVE_INTERACTIVE);
                 },
                 true},
        WalkCase{"RecoveryOffer",
                 [](SurveyWindow &w) {
                   fill_in_florida(w);
                   // The survey's own document is written out as the recovery file, so the offer
                   // finds one that it can read.
                   std::string error_text;
                   w.build_survey_xml(error_text, false);
                   // SetUp() removed this folder, so it has to be made again before the file is
                   // written.
                   g_mkdir_with_parents(recovery_folder().c_str(), 0700);
                   // The stream is a temporary that closes at the end of the statement, so the
                   // whole file is on disk before offer_recovered_surveys() looks for it.
                   std::ofstream(recovery_folder() + "/p1-1.recovery") << w.survey.document_text;
                   offer_recovered_surveys(w);
                   // Removed at once, so that the file is not offered again in a later test.
                   std::filesystem::remove_all(recovery_folder());
                 },
                 true, "Después"}),
    [](const ::testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

// Spanish names where the region has them, and the quick entry's status
// names the species by the name that was typed.
TEST_F(SpanishTest, SpanishNamesComeFirstWhereTheRegionHasThem) {
  fill_in_florida(*window);
  // The test does not touch the switch: choosing Florida has turned the Spanish names on.
  EXPECT_TRUE(window->listed_page->spanish_enable->get_active());
  window->go_to_page(window->listed_page->page_number);
  // The text holds part of a name and then an abundance code: "cachama" picks the species and 1
  // gives the "Single (1)" after the arrow.
  window->listed_page->quick_entry.entry->set_text("cachama 1");
  flush_events();
  EXPECT_EQ(window->listed_page->quick_entry.status->get_text(),
            "Cachama negra (Pomacanthus paru) \u2192 Single (1)");
  window->listed_page->quick_entry.entry->set_text("french ang");
  flush_events();
  // "French angelfish" is 16 characters long, so just the leading name is compared: an English
  // name typed gives the English name back, though Spanish names are on.
  EXPECT_EQ(window->listed_page->quick_entry.status->get_text().substr(0, 16), "French angelfish");
  DialogAnswerer dialogs;
  dialogs.answer("gtk-yes");  // the marked species go
  window->location_page->subregion_box->select_label("California");
  EXPECT_FALSE(window->listed_page->spanish_enable->get_visible());

}

// One survey entered the same way in both languages.
struct SavedCase {
  const char *name;
  // Fills in the window with the same calls whatever the language, so a difference between the two
  // files can come from the language alone.
  void (*fill)(SurveyWindow &);
};

void PrintTo(const SavedCase &c, std::ostream *os) { *os << c.name; }

class SavedInBothLanguages : public GuiTest, public ::testing::WithParamInterface<SavedCase> {
 protected:
  struct Saved {
    // The file's name without its folder, its contents, and the CSV table exported from it.
    std::string name, text, table;
  };

  // Makes a window in the given language, fills and saves a survey in it, and returns what was
  // written. The language comes first because the window is built in it.
  Saved save_in(const char *language) {
    use_language(language);
    std::unique_ptr<SurveyWindow> w = make_window();
    GetParam().fill(*w);
    flush_events();
    EXPECT_EQ(w->save_survey(MyApp::IN_PROGRESS, SAVE_SILENT), STATUS_OK);
    const std::string path = w->survey.file_path;
    // The members are filled in from left to right, and both the file and its export are read
    // before the file is removed below.
    Saved saved{path.substr(path.rfind('/') + 1), read_file(path),
                export_surveys(*app, {path}, app->contact_email).csv};
    // The second language must start from the same empty folder as the first, or the earlier
    // survey could influence what the later one is called.
    std::remove(path.c_str());
    w->hide();
    flush_events();
    return saved;
  }
};

TEST_P(SavedInBothLanguages, GiveTheSameFileAndTable) {
  std::filesystem::remove_all(app->survey_dir(MyApp::TOP_LEVEL));
  const Saved english = save_in("en");
  const Saved spanish = save_in("es");
  use_language("es");
  // read_file() gives an empty string on failure, and two empty strings would compare as equal.
  ASSERT_FALSE(english.text.empty());
  EXPECT_EQ(spanish.name, english.name);
  EXPECT_EQ(spanish.text, english.text);
  EXPECT_EQ(spanish.table, english.table);
}

INSTANTIATE_TEST_SUITE_P(
    Surveys, SavedInBothLanguages,
    ::testing::Values(SavedCase{"FloridaInFahrenheit", fill_in_florida},
                      SavedCase{"CaliforniaInCelsius", fill_in_california},
                      SavedCase{"SpeciesOnlyPresent", fill_in_species_only}),
    [](const ::testing::TestParamInfo<SavedCase> &info) { return std::string(info.param.name); });

}  // namespace

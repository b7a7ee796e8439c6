// Checks the run-time resources against what the program looks up in them:
// every layout object by id and exact class, the radio group, the search-by
// items, the markup labels, the help texts' markup and the icon sizes.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Loads the layout, help texts and icons from disk and checks them without creating the program's
// own window. GTK is initialised by a global test environment before any test runs, and the layout
// is then parsed on first use and shared by all the layout tests. One table of ids and class names
// feeds both the object-by-object test and the label tests, so a new entry there can widen several
// checks. Paths are relative, so the tests must run from the folder that holds `resources`.
const char *const LAYOUT_FILE = "resources/survey-ui.glade";

class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Creating the application also sets up gtkmm's wrapper classes, which the builder needs in
    // order to return C++ objects.
    app = Gtk::Application::create("org.marola.layout_file_test",
                                   Gio::APPLICATION_NON_UNIQUE);
    // Ends the program if no display can be opened, so these tests need a display even though they
    // show no window.
    gtk_init(nullptr, nullptr);
    // A layout the toolkit only half understands warns; treat that as a fault.
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(
        G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL));
  }
  // Held as a member so that the application lives as long as the environment, which GoogleTest
  // owns and keeps until the tests are over.
  Glib::RefPtr<Gtk::Application> app;
};

::testing::Environment *const gtk_environment =
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

// Parses the file once and hands the same builder to every caller, so a test that changed a widget
// would change it for later tests too. It must not be called during static initialisation, when
// GTK is not yet set up. If parsing throws, `builder` stays null and the next call tries again.
Glib::RefPtr<Gtk::Builder> load_layout() {
  static Glib::RefPtr<Gtk::Builder> builder;
  if (!builder) builder = Gtk::Builder::create_from_file(LAYOUT_FILE);
  return builder;
}

GObject *object_or_null(const std::string &id) {
  auto object = load_layout()->get_object(id);
  // The raw pointer outlives the local reference because the static builder keeps its own
  // reference to the object.
  return object ? object->gobj() : nullptr;
}

// The id doubles as the test's name, so it must be unique in the table and hold only letters,
// digits and underscores.
struct ObjectCase {
  std::string id;
  std::string type_name;
};

void add_all(std::vector<ObjectCase> &cases, const char *type_name,
             std::initializer_list<const char *> ids) {
  for (const char *id : ids) cases.push_back({id, type_name});
}

// Runs while the tests are being registered, before GTK is initialised, so it may only build
// strings and must not touch the layout. The label tests call it again to find the confirmation
// page's captions.
std::vector<ObjectCase> required_objects() {
  std::vector<ObjectCase> cases;
  // Window, buttons and dialogs.
  add_all(cases, "GtkWindow", {"survey_window"});
  add_all(cases, "GtkBox", {"survey_window_box"});
  add_all(cases, "GtkNotebook", {"notebook"});
  add_all(cases, "GtkButton",
          {"save_button", "ready_button", "upload_button", "back_button",
           "next_button"});
  add_all(cases, "GtkAboutDialog", {"about_dialog"});
  add_all(cases, "GtkDialog", {"contact_dialog", "instructions_dialog"});
  add_all(cases, "GtkLabel", {"program_instructions"});
  add_all(cases, "GtkGrid",
          {"start_panel", "member_panel", "survey_panel1", "survey_panel2",
           "listed_panel", "unlisted_panel", "confirm_panel"});
  // Start page.
  add_all(cases, "GtkTreeView", {"survey_tree"});
  add_all(cases, "GtkButton",
          {"startp_updates_button", "startp_new_survey_button",
           "startp_upload_all_button", "startp_edit_view_button",
           "startp_mark_button", "startp_upload_button",
           "startp_delete_button", "startp_export_button",
           "startp_my_dives_button"});
  // Member and location pages.
  add_all(cases, "GtkEntry", {"member_id", "last_name", "zonecode", "zone_search"});
  add_all(cases, "GtkComboBoxText",
          {"subregion", "survey_subtype", "month", "mday", "year", "dive_start"});
  add_all(cases, "GtkLabel", {"zone_name_status", "zone_name", "no_geog_matches"});
  add_all(cases, "GtkTreeView", {"geog_tree"});
  // Conditions page.
  add_all(cases, "GtkEntry", {"surface_temp", "bottom_temp", "bottom_time"});
  add_all(cases, "GtkComboBoxText",
          {"temp_units", "visibility", "avg_depth", "max_depth", "current",
           "habitat"});
  add_all(cases, "GtkLabel",
          {"sp2_instructions", "optional1", "optional2", "label_avg_depth",
           "label_max_depth", "habitat_descr"});
  // Listed species page.
  add_all(cases, "GtkLabel", {"listed_instructions"});
  add_all(cases, "GtkComboBoxText", {"species_view"});
  add_all(cases, "GtkRadioButton",
          {"name_display_common", "name_display_scientific", "name_display_both"});
  add_all(cases, "GtkCheckButton", {"spanish_enable"});
  add_all(cases, "GtkTreeView", {"species_tree"});
  add_all(cases, "GtkButton",
          {"listed_expand_all_button", "listed_collapse_all_button"});
  // Unlisted species page.
  add_all(cases, "GtkLabel",
          {"unlisted_instructions", "found_species_heading",
           "no_found_species_heading"});
  add_all(cases, "GtkBox",
          {"selected_species_box", "search_box", "found_species_box"});
  add_all(cases, "GtkTreeView", {"selected_species_tree", "found_species_tree"});
  add_all(cases, "GtkEntry", {"species_search"});
  add_all(cases, "GtkComboBoxText", {"species_search_by"});
  // Confirmation page.
  add_all(cases, "GtkLabel", {"confirm_instructions", "conf_zone_name",
                              "conf_listed_species", "conf_unlisted_species"});
  add_all(cases, "GtkCheckButton", {"confirm_bottom_time"});
  // Each item stands for two labels, a caption and its value: "habitat" gives `conf_label_habitat`
  // and `conf_habitat`. The 15 items add 30 cases.
  for (const char *item :
       {"member_id", "last_name", "survey_type", "survey_date", "dive_start",
        "zone_code", "surface_temp", "bottom_temp", "bottom_time", "visibility",
        "avg_depth", "max_depth", "current", "habitat", "total_species"}) {
    cases.push_back({std::string("conf_label_") + item, "GtkLabel"});
    cases.push_back({std::string("conf_") + item, "GtkLabel"});
  }
  add_all(cases, "GtkBox", {"conf_listed_box", "conf_unlisted_box"});
  add_all(cases, "GtkTreeView", {"conf_listed_tree", "conf_unlisted_tree"});
  return cases;
}

class LayoutObject : public ::testing::TestWithParam<ObjectCase> {};

// gtkmm's builder creates its own subclass of each GTK class it wraps.
std::string toolkit_class_name(GObject *object) {
  GType type = G_OBJECT_TYPE(object);
  // Only one level is peeled off: a type named "gtkmm__GtkLabel" is reported as its parent,
  // "GtkLabel".
  if (std::string(g_type_name(type)).rfind("gtkmm__", 0) == 0)
    type = g_type_parent(type);
  return g_type_name(type);
}

TEST_P(LayoutObject, ExistsWithItsClass) {
  GObject *object = object_or_null(GetParam().id);
  // Stops here on a missing object, because reading the type of a null pointer would crash.
  ASSERT_NE(object, nullptr) << GetParam().id << " missing";
  // The names must match exactly, so a subclass does not pass: a GtkRadioButton fails where
  // GtkCheckButton is asked for, although it is one.
  EXPECT_EQ(toolkit_class_name(object), GetParam().type_name) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(
    All, LayoutObject, ::testing::ValuesIn(required_objects()),
    [](const ::testing::TestParamInfo<ObjectCase> &info) { return info.param.id; });

// The window wraps every page in a scroller of its own, so no page may already
// sit inside another container.
TEST(LayoutPages, AreTopLevelAndVisible) {
  for (const char *id : {"start_panel", "member_panel", "survey_panel1",
                         "survey_panel2", "listed_panel", "unlisted_panel",
                         "confirm_panel"}) {
    Gtk::Grid *page = nullptr;
    load_layout()->get_widget(id, page);
    ASSERT_NE(page, nullptr) << id;
    // A null parent shows that the page is a root of the layout, free to be put into another
    // container.
    EXPECT_EQ(page->get_parent(), nullptr) << id;
    EXPECT_TRUE(page->get_visible()) << id;
  }
}

TEST(LayoutWindow, HasTitleAndNoPagesOfItsOwn) {
  Gtk::Window *window = nullptr;
  Gtk::Notebook *notebook = nullptr;
  load_layout()->get_widget("survey_window", window);
  load_layout()->get_widget("notebook", notebook);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(notebook, nullptr);
  EXPECT_EQ(window->get_title(), "MAROLA Survey");
  // The layout's notebook has to be empty, in keeping with the panels being separate top-level
  // objects.
  EXPECT_EQ(notebook->get_n_pages(), 0);
}

TEST(LayoutNameDisplay, RadioButtonsFormOneGroupWithBothActive) {
  std::vector<Gtk::RadioButton *> buttons;
  for (const char *id : {"name_display_common", "name_display_scientific",
                         "name_display_both"}) {
    Gtk::RadioButton *button = nullptr;
    load_layout()->get_widget(id, button);
    ASSERT_NE(button, nullptr) << id;
    buttons.push_back(button);
  }
  // GTK keeps one list per radio group. A length of 3 together with finding each button in it
  // proves that the three form a group with no fourth member.
  GSList *group = gtk_radio_button_get_group(buttons[0]->gobj());
  EXPECT_EQ(g_slist_length(group), 3u);
  for (auto *button : buttons)
    EXPECT_NE(g_slist_find(group, button->gobj()), nullptr) << button->get_label();
  // The indexes follow the id list above: 0 is common, 1 scientific, 2 both.
  EXPECT_FALSE(buttons[0]->get_active());
  EXPECT_FALSE(buttons[1]->get_active());
  EXPECT_TRUE(buttons[2]->get_active());
}

TEST(LayoutSearchBy, HoldsTheSixLabelsWithTheFirstActive) {
  Gtk::ComboBoxText *combo = nullptr;
  load_layout()->get_widget("species_search_by", combo);
  ASSERT_NE(combo, nullptr);
  // A multiset ignores the order of the rows but counts duplicates, so a label listed twice fails.
  // Only the first row's position is checked, by the active row further down.
  std::multiset<std::string> labels;
  auto model = combo->get_model();
  for (auto row : model->children()) {
    Glib::ustring text;
    // Column 0 of a GtkComboBoxText model holds the text shown.
    row.get_value(0, text);
    labels.insert(text);
  }
  EXPECT_EQ(labels, (std::multiset<std::string>{
                        "Common Name", "Scientific Name", "Family Name",
                        "Spanish Name", "Common + Scientific Names",
                        "Species Code"}));
  EXPECT_EQ(combo->get_active_row_number(), 0);
  EXPECT_EQ(combo->get_active_text(), "Common Name");
}

// Labels the program fills with markup (or turns red) must interpret it.
TEST(LayoutLabels, ThoseSetAsMarkupUseMarkup) {
  std::vector<std::string> ids = {
      "program_instructions", "habitat_descr", "listed_instructions",
      "unlisted_instructions", "confirm_instructions", "conf_zone_name"};
  for (const auto &c : required_objects()) {
    if (c.id.rfind("conf_label_", 0) == 0) {
      ids.push_back(c.id);
      // "conf_label_" is 11 characters long, so `conf_label_habitat` leaves "habitat" and yields
      // `conf_habitat`. With the 6 ids above, the 15 pairs bring the list to 36 labels.
      ids.push_back("conf_" + c.id.substr(11));
    }
  }
  for (const auto &id : ids) {
    Gtk::Label *label = nullptr;
    load_layout()->get_widget(id, label);
    ASSERT_NE(label, nullptr) << id;
    EXPECT_TRUE(label->get_use_markup()) << id;
  }
}

// A caption the confirmation page marks red must still parse once wrapped.
TEST(LayoutLabels, ConfirmationCaptionsStayValidMarkupWhenMarked) {
  for (const auto &c : required_objects()) {
    if (c.id.rfind("conf_label_", 0) != 0) continue;
    Gtk::Label *label = nullptr;
    load_layout()->get_widget(c.id, label);
    ASSERT_NE(label, nullptr);
    // `get_label` returns the text as written, markup included, whereas `get_text` would strip the
    // tags and hide a broken one.
    std::string text = label->get_label();
    EXPECT_FALSE(text.empty()) << c.id;
    std::string marked = "<span weight=\"bold\" fgcolor=\"red\">" + text + "</span>";
    // The length -1 means null-terminated, and the 0 means no accelerator marker, so an underscore
    // is plain text here. A bare "&" in a caption would make the parse fail, while "&amp;" passes.
    EXPECT_TRUE(pango_parse_markup(marked.c_str(), -1, 0, nullptr, nullptr,
                                   nullptr, nullptr))
        << c.id;
  }
}

// Walks the widget tree depth first and appends to `keys` without removing repeats, which the
// caller needs in order to count clashes. Visibility is not looked at, so hidden widgets count
// too.
void collect_mnemonics(GtkWidget *widget, std::vector<guint> &keys) {
  if (GTK_IS_LABEL(widget)) {
    guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(widget));
    // GDK_KEY_VoidSymbol is what a label without a mnemonic returns. Lowering the case makes "S"
    // and "s" the same key, as they are for Alt.
    if (key != GDK_KEY_VoidSymbol) keys.push_back(gdk_keyval_to_lower(key));
  }
  if (GTK_IS_CONTAINER(widget)) {
    // `forall` also visits internal children, which `foreach` leaves out. The callback is a plain
    // C function pointer, so the lambda captures nothing and gets the vector through `data`.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget *child, gpointer data) {
          collect_mnemonics(child, *static_cast<std::vector<guint> *>(data));
        },
        &keys);
  }
}

// Alt+letter must reach one widget: a page's mnemonics may not repeat, nor
// clash with the window's buttons or the File and Help menus built in code.
TEST(LayoutMnemonics, AreUniqueOnEveryPage) {
  Gtk::Widget *buttons = nullptr;
  load_layout()->get_widget("survey_button_row", buttons);
  ASSERT_NE(buttons, nullptr);
  // Starts with the letters of the File and Help menus, which are not in the layout and so cannot
  // be collected from it.
  std::vector<guint> window_keys = {GDK_KEY_f, GDK_KEY_h};
  collect_mnemonics(buttons->gobj(), window_keys);
  // Two menu letters plus one for each of the five buttons; a button that lost its mnemonic would
  // show up here.
  EXPECT_EQ(window_keys.size(), 7u);
  for (const char *id : {"start_panel", "member_panel", "survey_panel1",
                         "survey_panel2", "listed_panel", "unlisted_panel",
                         "confirm_panel"}) {
    Gtk::Widget *page = nullptr;
    load_layout()->get_widget(id, page);
    ASSERT_NE(page, nullptr);
    // Each page starts from a fresh copy, so two pages may use the same letter, but neither may
    // reuse one of the window's.
    std::vector<guint> keys = window_keys;
    collect_mnemonics(page->gobj(), keys);
    std::multiset<guint> counted(keys.begin(), keys.end());
    // The set visits each distinct key once and the multiset says how often it occurred: a page
    // label with Alt+F counts 2 with the File menu and fails.
    for (guint key : std::set<guint>(keys.begin(), keys.end()))
      EXPECT_EQ(counted.count(key), 1u) << id << ": Alt+" << gdk_keyval_name(key);
  }
}

class HelpText : public ::testing::TestWithParam<std::string> {};

TEST_P(HelpText, IsNonEmptyValidMarkup) {
  std::string text = Glib::file_get_contents(GetParam());
  // The size is in bytes, and the limit catches a file that is nearly empty but would still parse.
  // A missing file throws on the line before.
  ASSERT_GT(text.size(), 100u);
  GError *error = nullptr;
  gboolean ok = pango_parse_markup(text.c_str(), -1, 0, nullptr, nullptr,
                                   nullptr, &error);
  EXPECT_TRUE(ok) << GetParam() << ": " << (error ? error->message : "");
  // Pango sets `error` only when parsing fails, and the caller then has to free it.
  if (error) g_error_free(error);
}

INSTANTIATE_TEST_SUITE_P(Files, HelpText,
                         ::testing::Values("resources/instructions.txt",
                                           "resources/release-notes.txt"));

TEST(Icons, EachSizeLoadsAtItsSize) {
  for (int size : {16, 32, 64, 128, 256}) {
    // For size 16 this gives "resources/MAROLA-logo-16.png".
    auto name = Glib::ustring::compose("resources/MAROLA-logo-%1.png", size);
    auto pixbuf = Gdk::Pixbuf::create_from_file(name);
    ASSERT_TRUE(pixbuf) << name;
    // Loading does not scale, so the width and height are those stored in the file, and a wrongly
    // sized image cannot pass.
    EXPECT_EQ(pixbuf->get_width(), size) << name;
    EXPECT_EQ(pixbuf->get_height(), size) << name;
    EXPECT_TRUE(pixbuf->get_has_alpha()) << name;
  }
}

}  // namespace

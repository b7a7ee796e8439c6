// Opens the program's window on the data set of the working directory, fills
// in a sample survey the way a volunteer would, and writes a picture of every
// notebook page into the folder given on the command line, one of the
// quick-entry field in use, and "My Dives" in the light and dark themes.  Run it through
// tools/screenshots, which gives it a private X server and an empty home.

#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/icons.h"
#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-info.h"
#include "core/survey/survey-writer.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/my-dives-view.h"
#include "gui/pages/start-panel.h"
#include "gui/species/species-tree-columns.h"
#include "core/survey/recovery.h"
#include "core/survey/save-mode.h"
#include "gui/window/window-recovery.h"
#include "gui/window/survey-window.h"

namespace {

// Long enough for a page switch to finish laying out and drawing.
constexpr unsigned SETTLE_MS = 400;
// The whole run; a dialog nobody answers must not hang the script.
constexpr unsigned WATCHDOG_MS = 120000;

// One thing a volunteer does: type `value` into an entry, or choose in a
// drop-down the item labelled `value`, else the first whose label contains
// it, else item `fallback`.
enum Action { TYPE, CHOOSE };
struct Step {
  Action action;
  const char *id;
  const char *value;
  int fallback;
};

// A plausible survey, in the order of the form: the location refills the
// survey types, zones, habitats and species lists.
const Step SAMPLE_SURVEY[] = {
    {TYPE, "member_id", "10482", 0},
    {TYPE, "last_name", "Okafor", 0},
    {CHOOSE, "subregion", "California", 1},
    {CHOOSE, "survey_subtype", "Fish and Invertebrate", 1},
    {CHOOSE, "month", "August", 8},
    {CHOOSE, "mday", "17", 17},
    {CHOOSE, "year", "", 1},
    {CHOOSE, "dive_start", "10am", 3},
    {TYPE, "zonecode", "43020001", 0},
    {TYPE, "surface_temp", "20", 0},
    {TYPE, "bottom_temp", "16", 0},
    {CHOOSE, "temp_units", "Celsius", 1},
    {TYPE, "bottom_time", "48", 0},
    {CHOOSE, "visibility", "25-50 ft", 3},
    {CHOOSE, "avg_depth", "30-40 ft", 3},
    {CHOOSE, "max_depth", "50-60 ft", 4},
    {CHOOSE, "current", "Weak", 1},
    {CHOOSE, "habitat", "Kelp forest", 1},
    {TYPE, "species_search", "Rockfish", 0},
};

// What the diver saw, by common name, and how many (an abundance label).
struct Sighting {
  const char *name;
  const char *abundance;
};
const Sighting SIGHTINGS[] = {
    {"Garibaldi", "Many"},  {"Blacksmith", "Abundant"},         {"Kelp Bass", "Few"},
    {"Señorita", "Many"},   {"California Sheephead", "Single"}, {"Opaleye", "Few"},
    {"Halfmoon", "Single"},
};
// Found on the unlisted page, so that its selected list and the confirmation
// page's unlisted summary have something to show.
const Sighting UNLISTED_SIGHTINGS[] = {
    {"Black Rockfish", "Single"},
    {"Canary Rockfish", "Few"},
};

// The code of the first choice whose label begins with `label`; 0 (not
// marked) when there is none.
int abundance_code(const AbundanceChoiceList &choices, const char *label) {
  for (const auto &choice : choices) {
    if (choice.label.compare(0, std::strlen(label), label) == 0) return choice.abun;
  }
  return 0;
}

std::string widget_id(Gtk::Widget *widget) {
  const char *name = gtk_buildable_get_name(GTK_BUILDABLE(widget->gobj()));
  return name ? name : "";
}

Gtk::Widget *find_widget(Gtk::Widget *root, const std::string &id) {
  if (widget_id(root) == id) return root;
  auto *container = dynamic_cast<Gtk::Container *>(root);
  if (!container) return nullptr;
  for (Gtk::Widget *child : container->get_children()) {
    if (Gtk::Widget *found = find_widget(child, id)) return found;
  }
  return nullptr;
}

int choice_index(Gtk::ComboBox *combo, const Step &step) {
  int column = 0;
  if (auto *text_combo = dynamic_cast<Gtk::ComboBoxText *>(combo)) {
    column = text_combo->get_entry_text_column();
  }
  int index = 0, partial = -1;
  for (const auto &row : combo->get_model()->children()) {
    Glib::ustring label;
    row.get_value(column, label);
    if (*step.value && label == step.value) return index;
    if (*step.value && partial < 0 && label.find(step.value) != Glib::ustring::npos) {
      partial = index;
    }
    ++index;
  }
  if (partial >= 0) return partial;
  return step.fallback < index ? step.fallback : index - 1;
}

// A step that found nothing to act on: the pictures would not show the sample.
bool step_missed = false;

void take_step(Gtk::Widget *root, const Step &step) {
  Gtk::Widget *widget = find_widget(root, step.id);
  if (auto *entry = dynamic_cast<Gtk::Entry *>(widget); entry && step.action == TYPE) {
    if (*step.value) entry->set_text(step.value);
  } else if (auto *combo = dynamic_cast<Gtk::ComboBox *>(widget); combo && step.action == CHOOSE) {
    if (combo->get_model()) combo->set_active(choice_index(combo, step));
  } else {
    std::fprintf(stderr, "screenshot-pages: the window has no %s \"%s\"\n",
                 step.action == TYPE ? "entry" : "drop-down", step.id);
    step_missed = true;
  }
}

// Marks each sighting on the listed page through the abundance popup's
// handler, and opens the families that hold them.
void mark_sightings(SurveyWindow &window) {
  const auto *choices = window.survey.subtype_choices;
  auto *tree = dynamic_cast<Gtk::TreeView *>(find_widget(&window, "species_tree"));
  if (!choices || choices->empty() || !tree || !tree->get_model()) return;
  const SpeciesTreeColumns &columns = window.species_columns;
  auto model = tree->get_model();
  Gtk::TreeModel::Path first_family;
  for (const auto &family : model->children()) {
    for (const auto &species : family.children()) {
      Glib::ustring name = species[columns.common_name_markup];
      for (const auto &sighting : SIGHTINGS) {
        if (name != sighting.name) continue;
        window.abundance_target_species = species[columns.species_id];
        window.abun_menu(abundance_code(*choices, sighting.abundance));
        tree->expand_row(model->get_path(family), false);
        if (!first_family) first_family = model->get_path(family);
      }
    }
  }
  if (first_family) tree->scroll_to_row(first_family, 0.0);
  for (const auto &family : window.unlisted_store->children()) {
    for (const auto &species : family.children()) {
      const Glib::ustring name = species[columns.common_name_markup];
      for (const auto &sighting : UNLISTED_SIGHTINGS) {
        if (name != sighting.name || species[columns.is_listed]) continue;
        window.abundance_target_species = species[columns.species_id];
        window.abun_menu(abundance_code(*choices, sighting.abundance));
      }
    }
  }
}

// "Survey Info Part 1" on tab 2 becomes "3-survey-info-part-1.png".
std::string picture_name(int number, const Glib::ustring &title) {
  std::string name = std::to_string(number + 1);
  bool dash = true;
  for (char c : std::string(title)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (dash) name += '-';
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      dash = false;
    } else {
      dash = true;
    }
  }
  return name + ".png";
}

// Read back from the X server, so the picture is what the screen shows;
// painting the widgets into an image of our own skips the tree views'
// column headers, which live in a window of their own.
bool save_picture(Gtk::Window &window, const std::string &path) {
  auto picture = Gdk::Pixbuf::create(window.get_window(), 0, 0, window.get_allocated_width(),
                                     window.get_allocated_height());
  if (!picture) {
    std::fprintf(stderr, "screenshot-pages: could not read the window for %s\n", path.c_str());
    return false;
  }
  picture->save(path, "png");
  std::printf("wrote %s\n", path.c_str());
  return true;
}

// Two years of a diver's surveys in California, a few a month and more in
// summer, each with some of the region's fish: what "My Dives" pictures.
void save_two_years_of_surveys(MyApp &app) {
  const RegionFishInfo &fish = app.region_info->fish_info("PAC");
  std::vector<int> ids;
  for (const SpeciesEntry &species : fish.species)
    if (species.id >= 0 && species.invertebrate_type == 0) ids.push_back(species.id);
  if (ids.empty()) return;
  GDateTime *now = g_date_time_new_now_local();
  const int this_month = g_date_time_get_year(now) * 12 + g_date_time_get_month(now) - 1;
  g_date_time_unref(now);
  unsigned seed = 7;
  auto next = [&seed](unsigned below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  const MyApp::WhichDir folders[] = {MyApp::UPLOADED, MyApp::UPLOADED, MyApp::READY_TO_UPLOAD};
  for (int back = 23; back >= 0; --back) {
    const int month = this_month - back;
    const int in_month = month % 12 + 1;
    const int dives = back == 0 ? 1 : (in_month >= 6 && in_month <= 9 ? 3 : 1) + static_cast<int>(next(3));
    for (int dive = 0; dive < dives; ++dive) {
      SurveyValues values;
      values.member_id = "10482";
      values.last_name = "Okafor";
      values.subregion_code = "CAL";
      values.survey_subtype = 5;
      values.year = month / 12;
      values.month = in_month;
      // This month's dives were in its first days: none lies ahead.
      values.mday = back == 0 ? 1 : 1 + (dive * 6 + static_cast<int>(next(5))) % 28;
      values.dive_start = 10;
      if (!fish.zone_ids.empty())
        values.zonecode = std::to_string(fish.zone_ids[next(fish.zone_ids.size())]);
      const std::size_t seen = 6 + next(10);
      for (std::size_t k = 0; k < seen; ++k)
        values.species_abundance[ids[next(std::min<std::size_t>(ids.size(), 60))]] =
            1 + static_cast<int>(next(3));
      std::string text, error;
      if (build_survey_xml(app, values, false, text, error) != STATUS_OK) continue;
      const std::string name = "dive-" + std::to_string(month) + "-" + std::to_string(dive);
      Glib::file_set_contents(app.survey_dir(folders[dive % 3]) + "/" + name + ".MAROLA-Survey",
                              text);
    }
  }
}

// Walks the pages one timeout at a time, so each is drawn before it is taken.
class PageCamera {
 public:
  PageCamera(Gtk::Window &window, Gtk::Notebook &notebook, std::string folder)
      : window(window), notebook(notebook), folder(std::move(folder)) {}

  void start() {
    Glib::signal_timeout().connect_once([this] { show_page(); }, SETTLE_MS);
  }
  bool finished() const { return page >= notebook.get_n_pages(); }

 private:
  void show_page() {
    notebook.set_current_page(page);
    Glib::signal_timeout().connect_once([this] { take_page(); }, SETTLE_MS);
  }
  void take_page() {
    Gtk::Widget *child = notebook.get_nth_page(page);
    save_picture(window, Glib::build_filename(
                             folder, picture_name(page, notebook.get_tab_label_text(*child))));
    if (++page < notebook.get_n_pages()) {
      show_page();
    } else {
      Glib::signal_timeout().connect_once([this] { show_quick_entry(); }, 0);
    }
  }
  // The listed page's quick-entry field in use: a few letters and a key
  // typed, the second match chosen in the list with Down.
  void show_quick_entry() {
    auto &survey_window = static_cast<SurveyWindow &>(window);
    survey_window.go_to_page(survey_window.listed_page->page_number);
    Gtk::Entry *entry = survey_window.listed_page->quick_entry.entry;
    entry->grab_focus();
    entry->set_text("rock 2");
    entry->set_position(-1);
    for (int i = 0; i < 2; ++i) {
      GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
      event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
      event->key.keyval = GDK_KEY_Down;
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                      gdk_display_get_default())));
      gtk_widget_event(GTK_WIDGET(entry->gobj()), event);
      gdk_event_free(event);
    }
    Glib::signal_timeout().connect_once(
        [this, entry] {
          save_picture(window, Glib::build_filename(folder, "quick-entry.png"));
          entry->set_text("");
          take_dialogs();
        },
        SETTLE_MS);
  }
  // The help dialogs, each taken from inside its own modal loop.
  void take_dialogs() {
    static const char *const actions[][2] = {{"HelpInstructions", "dialog-instructions.png"},
                                             {"HelpReleaseNotes", "dialog-release-notes.png"},
                                             {"HelpContact", "dialog-contact.png"},
                                             {"HelpAbout", "dialog-about.png"}};
    auto &survey_window = static_cast<SurveyWindow &>(window);
    for (const auto &[action, file] : actions) {
      Glib::signal_timeout().connect_once(
          [this, file = file] {
            Gtk::Window *dialog = visible_dialog();
            if (!dialog) return;
            save_picture(*dialog, Glib::build_filename(folder, file));
            static_cast<Gtk::Dialog *>(dialog)->response(Gtk::RESPONSE_CLOSE);
          },
          SETTLE_MS);
      survey_window.actions.at(action)->activate();
    }
    // The offer a start after a crash makes, answered Later.
    Glib::signal_timeout().connect_once(
        [this] {
          Gtk::Window *dialog = visible_dialog();
          if (!dialog) return;
          save_picture(*dialog, Glib::build_filename(folder, "dialog-recovery.png"));
          static_cast<Gtk::Dialog *>(dialog)->response(Gtk::RESPONSE_CANCEL);
        },
        SETTLE_MS);
    offer_recovered_surveys(survey_window);
    take_my_dives();
  }
  // "My Dives" over two years of surveys, in the light theme and the dark.
  void take_my_dives() {
    auto &survey_window = static_cast<SurveyWindow &>(window);
    save_two_years_of_surveys(*survey_window.app);
    survey_window.go_to_page(survey_window.start_page->page_number);
    survey_window.actions.at("ViewMyDives")->activate();
    MyDivesView *view = survey_window.my_dives_view.get();
    if (!view) {
      std::fprintf(stderr, "screenshot-pages: My Dives did not open\n");
      step_missed = true;
      window.hide();
      return;
    }
    view->resize(960, 760);
    choose_first_species(*view);
    // The pointer off the view, so that no tooltip comes up in the picture.
    GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_device_warp(gdk_seat_get_pointer(seat), gdk_screen_get_default(), 1270, 1010);
    Glib::signal_timeout().connect_once(
        [this, view] {
          save_picture(*view, Glib::build_filename(folder, "my-dives.png"));
          Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
          Glib::signal_timeout().connect_once(
              [this, view] {
                save_picture(*view, Glib::build_filename(folder, "my-dives-dark.png"));
                Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
                view->hide();
                window.hide();
              },
              SETTLE_MS);
        },
        SETTLE_MS);
  }
  static void choose_first_species(MyDivesView &view) {
    auto model = view.life_tree.get_model();
    Gtk::TreeModel::Path most_seen;
    int times = -1;
    for (const auto &row : model->children()) {
      if (row[view.life_columns.times_seen] > times) {
        times = row[view.life_columns.times_seen];
        most_seen = model->get_path(row);
      }
    }
    if (most_seen) view.life_tree.set_cursor(most_seen);
  }
  Gtk::Window *visible_dialog() {
    for (Gtk::Window *shown : Gtk::Window::list_toplevels()) {
      if (shown != &window && shown->get_visible() && dynamic_cast<Gtk::Dialog *>(shown))
        return shown;
    }
    return nullptr;
  }

  Gtk::Window &window;
  Gtk::Notebook &notebook;
  std::string folder;
  int page = 0;
};

void fill_sample(SurveyWindow &window) {
  window.fill_all_pages();
  for (const auto &step : SAMPLE_SURVEY) take_step(&window, step);
  mark_sightings(window);
}

// Earlier dives of the same diver, so the start page has something to list:
// each is the sample on another day at another site, saved by the window.
struct EarlierSurvey {
  MyApp::WhichDir folder;
  const char *day;
  const char *zonecode;
};
const EarlierSurvey EARLIER_SURVEYS[] = {
    {MyApp::UPLOADED, "3", "43020003"},
    {MyApp::READY_TO_UPLOAD, "10", "43010001"},
    {MyApp::IN_PROGRESS, "14", "43030001"},
};

void save_earlier_surveys(MyApp &app) {
  for (const auto &earlier : EARLIER_SURVEYS) {
    std::unique_ptr<SurveyWindow> window(create_survey_window(app));
    fill_sample(*window);
    take_step(window.get(), {CHOOSE, "mday", earlier.day, 1});
    take_step(window.get(), {TYPE, "zonecode", earlier.zonecode, 0});
    // Only an upload puts a survey into "Uploaded".
    const bool uploaded = earlier.folder == MyApp::UPLOADED;
    if (window->save_survey(uploaded ? MyApp::READY_TO_UPLOAD : earlier.folder, SAVE_SILENT) !=
        STATUS_OK) {
      continue;
    }
    if (uploaded) app.move_survey_file(MyApp::UPLOADED, window->survey.file_path);
  }
}

// What a program killed in the middle of two surveys leaves behind: a new
// one and an edit of the saved survey of the 14th, under an owner that is
// no longer running.
void leave_recovery_copies(MyApp &app) {
  const std::string folder = recovery_folder();
  g_mkdir_with_parents(folder.c_str(), 0700);
  struct Left {
    const char *day;
    const char *zonecode;
    bool of_saved;
  };
  int slot = 1;
  for (const Left &left : {Left{"21", "43010001", false}, Left{"14", "43030001", true}}) {
    std::unique_ptr<SurveyWindow> window(create_survey_window(app));
    fill_sample(*window);
    take_step(window.get(), {CHOOSE, "mday", left.day, 1});
    take_step(window.get(), {TYPE, "zonecode", left.zonecode, 0});
    std::string origin;
    if (left.of_saved) {
      const std::string in_progress = app.survey_dir(MyApp::IN_PROGRESS);
      Glib::Dir saved(in_progress);
      for (const std::string &name : saved) origin = in_progress + "/" + name;
      take_step(window.get(), {TYPE, "bottom_time", "52", 0});
    }
    std::string error_text;
    window->build_survey_xml(error_text, false);
    const std::string base = folder + "/p1-" + std::to_string(slot++);
    Glib::file_set_contents(base + ".recovery", window->survey.document_text);
    Glib::file_set_contents(base + ".info", "origin=" + origin + "\n");
    window->forget_recovery_copy();
  }
}

int take_pictures(const Glib::RefPtr<Gtk::Application> &gtk_app, const std::string &folder) {
  MyApp app(gtk_app);
  load_app_icons();
  save_earlier_surveys(app);
  leave_recovery_copies(app);
  std::unique_ptr<SurveyWindow> window(create_survey_window(app));
  auto *notebook = dynamic_cast<Gtk::Notebook *>(find_widget(window.get(), "notebook"));
  if (!notebook) {
    std::fprintf(stderr, "screenshot-pages: the window has no notebook\n");
    return 1;
  }
  fill_sample(*window);
  PageCamera camera(*window, *notebook, folder);
  camera.start();
  Glib::signal_timeout().connect_once([&window] { window->hide(); }, WATCHDOG_MS);
  gtk_app->run(*window);
  if (!camera.finished()) {
    std::fprintf(stderr, "screenshot-pages: gave up before the last page\n");
    return 1;
  }
  return step_missed ? 1 : 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot-pages FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  int gtk_argc = 1;
  auto gtk_app = Gtk::Application::create(gtk_argc, argv, "org.marola.survey.screenshots",
                                          Gio::APPLICATION_NON_UNIQUE);
  gtk_app->register_application();
  return take_pictures(gtk_app, folder);
}

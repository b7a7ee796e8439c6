// layout-preview: shows the survey window from resources/survey-ui.glade
// with sample choices on every page, so the layout can be judged without a
// data set.  With an output file it saves a picture of one page and exits:
//   layout-preview [PAGE [OUT.png [WIDTH HEIGHT]]]
// PAGE is 0..6, or "instructions", "release-notes", "contact", "about".
#include <gtkmm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the survey window from the glade layout, fills it with made-up choices and either leaves
// it on screen or saves one picture and quits. The main function loads the builder, adds a menu
// bar, moves each page's grid into the notebook and then has the sample values set. Widgets are
// looked up by id through a single helper that ends the program when one is missing, so a renamed
// id shows up at once. The order of this table gives the pages their numbers on the command line,
// and the application object has to exist before the first widget is made.
const char *const PAGES[][2] = {
    {"start_panel", "Start/Open Survey"},  {"member_panel", "Member Info"},
    {"survey_panel1", "Survey Info Part 1"}, {"survey_panel2", "Survey Info Part 2"},
    {"listed_panel", "Listed Species"},     {"unlisted_panel", "Unlisted Species"},
    {"confirm_panel", "Confirmation"},
};

// Never returns null: an id that is absent, or that belongs to a widget of another type than T,
// ends the program with status 1. Callers therefore use the result without a check.
template <typename T>
T *widget(const Glib::RefPtr<Gtk::Builder> &builder, const char *id) {
  T *w = nullptr;
  builder->get_widget(id, w);
  if (!w) {
    std::fprintf(stderr, "layout-preview: no %s in the layout\n", id);
    std::exit(1);
  }
  return w;
}

// The labels go after whatever items the layout already gives the combo, and active is a
// zero-based position in the combined list. They are plain text, not markup, so "<10 ft." needs no
// escaping.
void fill(const Glib::RefPtr<Gtk::Builder> &builder, const char *id,
          const std::vector<const char *> &labels, int active) {
  auto *combo = widget<Gtk::ComboBoxText>(builder, id);
  for (const char *label : labels) combo->append(label);
  combo->set_active(active);
}

// The text is parsed as Pango markup, so a literal ampersand or less-than sign in it has to be
// escaped.
void label(const Glib::RefPtr<Gtk::Builder> &builder, const char *id,
           const std::string &markup) {
  widget<Gtk::Label>(builder, id)->set_markup(markup);
}

// A two-level tree with a single text column, like the program's trees.
void sample_tree(const Glib::RefPtr<Gtk::Builder> &builder, const char *id,
                 const char *title,
                 const std::vector<std::pair<std::string, std::vector<std::string>>> &rows,
                 const char *second_title = nullptr) {
  Gtk::TreeModelColumnRecord columns;
  Gtk::TreeModelColumn<Glib::ustring> text, extra;
  // Columns must be added to the record before the store is created, because the store takes its
  // column types from the record at that moment.
  columns.add(text);
  columns.add(extra);
  auto store = Gtk::TreeStore::create(columns);
  for (const auto &parent : rows) {
    auto top = *store->append();
    top[text] = parent.first;
    for (const auto &child : parent.second) {
      auto row = *store->append(top.children());
      // A tab splits a child into its two columns: "Blue Tang (Acanthurus coeruleus)\tMany
      // (11-100)" puts the name in the first and "Many (11-100)" in the second. Without a tab,
      // substr(0, npos) keeps the whole string and the second column stays empty.
      auto tab = child.find('\t');
      row[text] = child.substr(0, tab);
      if (tab != std::string::npos) row[extra] = child.substr(tab + 1);
    }
  }
  auto *tree = widget<Gtk::TreeView>(builder, id);
  tree->set_model(store);
  auto *renderer = Gtk::manage(new Gtk::CellRendererText);
  auto *column = Gtk::manage(new Gtk::TreeViewColumn(title, *renderer));
  // Binding to the markup property instead of plain text is what lets the rows carry bold family
  // names and blue backgrounds.
  column->add_attribute(renderer->property_markup(), text);
  column->set_expand(true);
  tree->append_column(*column);
  // This form of append_column makes its own plain text renderer, so markup in the second column
  // would show up literally.
  if (second_title) tree->append_column(second_title, extra);
  // Has to follow set_model() and the filling of the store, since it opens only rows that are
  // there already.
  tree->expand_all();
}

void fill_samples(const Glib::RefPtr<Gtk::Builder> &b) {
  // A parent with an empty child list, such as "Uploaded (none)", appears as a bare heading.
  sample_tree(b, "survey_tree", "Survey",
              {{"In Progress", {"2018-12-28 09:30 - Cozumel, Palancar Gardens"}},
               {"Ready To Upload", {"2018-12-27 14:00 - Cozumel, Paradise Reef",
                                    "2018-12-26 10:15 - Cozumel, Colombia Shallows"}},
               {"Uploaded (none)", {}}});
  widget<Gtk::Entry>(b, "member_id")->set_text("12345");
  widget<Gtk::Entry>(b, "last_name")->set_text("Rivera");
  fill(b, "subregion", {"Cozumel", "Florida Keys", "Gulf of California"}, 0);
  fill(b, "survey_subtype", {"Fish - Roving Diver Technique", "Fish - Species Only"}, 0);
  widget<Gtk::Widget>(b, "survey_subtype")->set_sensitive(true);
  widget<Gtk::Widget>(b, "zonecode")->set_sensitive(true);
  widget<Gtk::Widget>(b, "zone_search")->set_sensitive(true);
  fill(b, "month", {"January", "February", "March", "April", "May", "June", "July",
                    "August", "September", "October", "November", "December"}, 11);
  std::vector<std::string> days;
  for (int d = 1; d <= 31; ++d) days.push_back(std::to_string(d));
  // The pointers refer to the strings held in days, so they are collected only once that vector
  // has stopped growing; a reallocation would leave them dangling. The loop below takes each
  // string by reference for the same reason.
  std::vector<const char *> day_labels;
  for (auto &d : days) day_labels.push_back(d.c_str());
  // Positions count from zero: 27 picks "28", as 11 picks December above and 1 picks 2018 below.
  // Together they give the 2018-12-28 shown on the confirmation page.
  fill(b, "mday", day_labels, 27);
  fill(b, "year", {"2019", "2018", "2017", "2016"}, 1);
  fill(b, "dive_start", {"6:00-8:59", "9:00-11:59", "12:00-14:59", "15:00-17:59"}, 1);
  widget<Gtk::Entry>(b, "zonecode")->set_text("32010005");
  label(b, "zone_name_status", "Zone Name: ");
  label(b, "zone_name", "<b>Mexico, Cozumel, Palancar Gardens</b>");
  sample_tree(b, "geog_tree", "Geographic Zone",
              {{"3: Mexico", {"3201: Cozumel", "32010005: Palancar Gardens",
                              "32010006: Paradise Reef"}}});
  fill(b, "temp_units", {"Fahrenheit", "Celsius"}, 0);
  widget<Gtk::Entry>(b, "surface_temp")->set_text("81");
  widget<Gtk::Entry>(b, "bottom_temp")->set_text("79");
  widget<Gtk::Entry>(b, "bottom_time")->set_text("55");
  // Position 3 is "51-100 ft.", which the confirmation page repeats as a literal.
  fill(b, "visibility", {"<10 ft.", "10-25 ft.", "26-50 ft.", "51-100 ft.", ">100 ft."}, 3);
  fill(b, "avg_depth", {"Snorkel", "1-10 ft.", "11-20 ft.", "21-40 ft.", "41-60 ft."}, 3);
  fill(b, "max_depth", {"Snorkel", "1-10 ft.", "11-20 ft.", "21-40 ft.", "41-60 ft."}, 4);
  fill(b, "current", {"None", "Slight", "Moderate", "Strong"}, 1);
  fill(b, "habitat", {"Mixed", "High profile reef", "Low profile reef", "Sand/seagrass"}, 1);
  label(b, "habitat_descr",
        "<b>Mixed</b> Several of the habitats below, none covering most of the site\n"
        "<b>High profile reef</b> Continuous reef rising more than 1 m above the bottom\n"
        "<b>Low profile reef</b> Reef and hard bottom less than 1 m high\n"
        "<b>Sand/seagrass</b> Mostly sand or seagrass beds with scattered coral heads");
  label(b, "listed_instructions",
        "Here you'll find the more common fish species.  If you don't see it here, try "
        "the next tab, Unlisted Species.\n\nSpecies that are shaded in "
        "<span background=\"#9cf\">blue</span> are very rare, often misidentified, "
        "and/or difficult to identify. Please select with care.\n");
  fill(b, "species_view", {"Common Caribbean fishes", "Reef fishes, expert"}, 0);
  widget<Gtk::Widget>(b, "spanish_enable")->show();
  // The strings that end in a tab give species with no number seen, so marked and unmarked rows
  // can be judged side by side.
  sample_tree(b, "species_tree", "Common + Scientific Names",
              {{"<b>Angelfishes (Pomacanthidae)</b>",
                {"Queen Angelfish (Holacanthus ciliaris)\tFew (2-10)",
                 "French Angelfish (Pomacanthus paru)\t",
                 "<span background=\"#9cf\">Blue Angelfish (Holacanthus bermudensis)</span>\t"}},
               {"<b>Surgeonfishes (Acanthuridae)</b>",
                {"Blue Tang (Acanthurus coeruleus)\tMany (11-100)",
                 "Ocean Surgeonfish (Acanthurus tractus)\t"}}},
              "Number seen (click to change)");
  label(b, "unlisted_instructions",
        "Search for a species to add that was not found on the Listed Species page - "
        "<b>fish only, please</b>.");
  widget<Gtk::Widget>(b, "selected_species_box")->show();
  sample_tree(b, "selected_species_tree", "Common + Scientific Names",
              {{"<b>Grunts (Haemulidae)</b>", {"Black Margate (Anisotremus surinamensis)\tSingle (1)"}}},
              "Number seen");
  widget<Gtk::Entry>(b, "species_search")->set_text("parrot");
  widget<Gtk::Widget>(b, "found_species_box")->show();
  widget<Gtk::Widget>(b, "found_species_heading")->show();
  sample_tree(b, "found_species_tree", "Common + Scientific Names",
              {{"<b>Parrotfishes (Scaridae)</b>",
                {"Stoplight Parrotfish (Sparisoma viride)\t",
                 "Redband Parrotfish (Sparisoma aurofrenatum)\t"}}},
              "Number seen");
  // Holds only the opening tag; each use has to add the closing span itself, or the markup does
  // not parse.
  const std::string red = "<span weight=\"bold\" fgcolor=\"red\">";
  label(b, "confirm_instructions",
        "Please check that all information is correct; items " + red +
            "marked in red</span> need to be fixed.");
  // The values from here on are literals, not read back from the form fields. When a sample choice
  // above changes, the matching line here has to be changed by hand.
  label(b, "conf_member_id", "12345");
  label(b, "conf_last_name", "Rivera");
  label(b, "conf_survey_type", "Fish - Roving Diver Technique");
  label(b, "conf_survey_date", "2018-12-28");
  label(b, "conf_dive_start", "9:00-11:59");
  label(b, "conf_zone_code", "32010005");
  label(b, "conf_zone_name", "Mexico, Cozumel, Palancar Gardens");
  label(b, "conf_surface_temp", "81F");
  label(b, "conf_bottom_temp", "79F");
  label(b, "conf_label_bottom_time", red + "Bottom time:</span>");
  label(b, "conf_bottom_time", red + "12 minutes</span>");
  widget<Gtk::Widget>(b, "confirm_bottom_time")->show();
  label(b, "conf_visibility", "51-100 ft.");
  label(b, "conf_avg_depth", "21-40 ft.");
  label(b, "conf_max_depth", "41-60 ft.");
  label(b, "conf_current", "Slight");
  label(b, "conf_habitat", "High profile reef");
  // The total agrees with the counts and trees below: two listed species plus one unlisted make 3.
  label(b, "conf_total_species", "3");
  widget<Gtk::Widget>(b, "conf_listed_box")->show();
  widget<Gtk::Widget>(b, "conf_unlisted_box")->show();
  label(b, "conf_listed_species", "Listed Species: 2");
  label(b, "conf_unlisted_species", "Unlisted Species: 1");
  sample_tree(b, "conf_listed_tree", "Common + Scientific Names",
              {{"<b>Angelfishes</b>", {"Queen Angelfish\tFew (2-10)"}},
               {"<b>Surgeonfishes</b>", {"Blue Tang\tMany (11-100)"}}},
              "Number seen");
  sample_tree(b, "conf_unlisted_tree", "Common + Scientific Names",
              {{"<b>Grunts</b>", {"Black Margate\tSingle (1)"}}}, "Number seen");
}

// Stands in for the menu bar the program builds in code.
void add_menubar(Gtk::Box *box) {
  auto *bar = Gtk::manage(new Gtk::MenuBar);
  for (const char *name : {"_File", "_Help"}) {
    // The second argument turns on mnemonics, so the underscore in "_File" marks F as the access
    // key and is not displayed.
    auto *item = Gtk::manage(new Gtk::MenuItem(name, true));
    bar->append(*item);
  }
  // Widgets made in code start hidden, unlike those the layout marks visible; this shows the bar
  // and its items together.
  bar->show_all();
  box->pack_start(*bar, Gtk::PACK_SHRINK);
  // pack_start() places the bar after the children the box already has, so it is moved to position
  // 0 to sit on top.
  box->reorder_child(*bar, 0);
}

// Copies the pixels of the window as displayed, so the window must already be shown and drawn;
// before it is realized it has no Gdk window to read from.
void save_window(Gtk::Window *window, const std::string &out) {
  auto gdk_window = window->get_window();
  auto pixbuf = Gdk::Pixbuf::create(gdk_window, 0, 0, gdk_window->get_width(),
                                    gdk_window->get_height());
  pixbuf->save(out, "png");
}

}  // namespace

int main(int argc, char **argv) {
  std::string page = argc > 1 ? argv[1] : "0";
  std::string out = argc > 2 ? argv[2] : "";
  // Width and height count only as a pair: with a width alone, argc is 4 and both stay at 900 by
  // 600.
  int width = argc > 4 ? std::atoi(argv[3]) : 900;
  int height = argc > 4 ? std::atoi(argv[4]) : 600;
  // GTK is told of the program name alone, so that it does not take the page and the output file
  // for options or files to open.
  int no_args = 1;
  auto app = Gtk::Application::create(no_args, argv, "org.marola.layout_preview",
                                      Gio::APPLICATION_NON_UNIQUE);
  // The path is relative, as are the text files below, so the tool has to be started in the
  // directory that holds resources.
  auto builder = Gtk::Builder::create_from_file("resources/survey-ui.glade");
  auto *window = widget<Gtk::Window>(builder, "survey_window");
  auto *notebook = widget<Gtk::Notebook>(builder, "notebook");
  add_menubar(widget<Gtk::Box>(builder, "survey_window_box"));
  for (const auto &p : PAGES) {
    auto *scroller = Gtk::manage(new Gtk::ScrolledWindow);
    scroller->add(*widget<Gtk::Grid>(builder, p[0]));
    // A notebook does not switch to a page whose child is hidden, so the scroller must be visible
    // before set_current_page() is called below.
    scroller->show();
    notebook->append_page(*scroller, p[1]);
  }
  fill_samples(builder);
  window->resize(width, height);

  // The window to be pictured: the main window unless the page names a dialog. The requested size
  // applies to the main window only.
  Gtk::Window *shown = window;
  if (page == "instructions" || page == "release-notes") {
    std::string text = Glib::file_get_contents("resources/" + page + ".txt");
    // The text file is parsed as markup too, so it must be valid Pango markup.
    widget<Gtk::Label>(builder, "program_instructions")->set_markup(text);
    shown = widget<Gtk::Window>(builder, "instructions_dialog");
  } else if (page == "contact") {
    shown = widget<Gtk::Window>(builder, "contact_dialog");
  } else if (page == "about") {
    shown = widget<Gtk::Window>(builder, "about_dialog");
  } else {
    // A word that is not a number becomes 0 and so shows the first page.
    notebook->set_current_page(std::atoi(page.c_str()));
  }
  window->show();
  if (shown != window) shown->show();
  if (!out.empty()) {
    // The picture waits 1.2 seconds in the main loop, which gives the window time to be laid out
    // and drawn. The lambda copies the pointer and the path, but refers to app, which lives until
    // run() has returned.
    Glib::signal_timeout().connect_once([shown, out, &app]() {
      save_window(shown, out);
      app->quit();
    }, 1200);
  }
  // The windows are never added to the application, so without this hold run() would return at
  // once. quit() ends the loop in spite of the hold.
  app->hold();
  return app->run();
}

#pragma once

#include <gtkmm.h>

#include <vector>

#include "core/species/quick-entry.h"

class PageHost;
struct SpeciesTreeColumns;

// The "Quick entry:" field of a species page: a species and an abundance key
// typed, Enter marks the species as the abundance popup does.
class QuickEntryView {
 public:
  // Puts the field on top of the page; on the unlisted page it offers the
  // species the view does not list.
  void attach(Gtk::Grid *page, PageHost *window, bool unlisted);

  Gtk::Entry *entry = nullptr;
  Gtk::Label *status = nullptr;
  Gtk::Popover *popover = nullptr;
  Gtk::ListBox *list = nullptr;

  // What the status line and the list show for the text now in the field.
  void refresh();
  // Enter: marks, or takes the species chosen in the list into the field.
  void commit();
  size_t species_count() const { return core.index().species().size(); }

 private:
  struct Source {
    const void *region_fish = nullptr;
    const void *survey_type = nullptr;
    const void *choices = nullptr;
    int view = -1;
    bool fish = false, inverts = false;
    bool operator!=(const Source &o) const {
      return region_fish != o.region_fish || survey_type != o.survey_type || choices != o.choices ||
             view != o.view || fish != o.fish || inverts != o.inverts;
    }
  };
  Source current_source() const;
  void take_species();
  void show_list();
  void move_highlight(int step);
  long picked() const;
  bool on_key_press(GdkEventKey *event);
  void show_marked_row(int species_id);

  PageHost *window = nullptr;
  bool unlisted = false;
  Source source;
  bool have_species = false;
  QuickEntry core;
  QuickEntryOutcome shown;
  int highlighted = -1;
  Glib::ustring last_marked;
  std::vector<Gtk::Label *> rows;
};

// Type-ahead on a species tree's name: the first row whose name (common,
// scientific or Spanish) begins with the typed text, inside folded families too.
void enable_species_type_ahead(Gtk::TreeView *tree, PageHost *window);

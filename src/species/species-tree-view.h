#pragma once

#include <gtkmm.h>

#include <vector>

class SurveyWindow;

// One species tree of a page with the two columns it keeps for its life.
struct SpeciesTreeView {
  Gtk::TreeView *tree = nullptr;
  Glib::RefPtr<Gtk::TreeSelection> selection;
  Gtk::TreeViewColumn id_column;
  Gtk::CellRendererText id_renderer;
  Gtk::TreeViewColumn name_column;
  Gtk::CellRendererText name_renderer;

  // Titles the ID column and packs both renderers; adds no column yet.
  void prepare(SurveyWindow *window, Gtk::TreeView *view);
  // The mouse, key and popup-menu handling that opens the abundance popup.
  void connect_popup(SurveyWindow *window, const char *tree_name, bool wide_debug);

  // The tree shows `rule` over `store` through a filter made anew on every
  // re-filter: re-filtering a tree store in place costs time quadratic in
  // its number of top-level rows, and a region has thousands of families.
  void filter_by(const Glib::RefPtr<Gtk::TreeStore> &source, GtkTreeModelFilterVisibleFunc visible,
                 gpointer data);
  Glib::RefPtr<Gtk::TreeModelFilter> refilter();
  // Lets go of the store while it is refilled, so its rows are not watched.
  void detach();

  // Wraps the name texts (and the Spanish ones) so that every column fits the
  // tree's visible width: a narrow tree then shows whole names, not the first
  // half of each. Call once, after prepare.
  void wrap_names_to_fit();
  // Re-wraps for the current width and columns; the wrapping keeps itself up
  // to date when the tree is resized.
  void fit_names();

  // The species the cursor is on (-1 on a family row or none), and back.
  int species_at_cursor() const;
  void put_cursor_on_species(int species_id);

  SurveyWindow *owner = nullptr;
  Glib::RefPtr<Gtk::TreeStore> store;
  // A toolkit callback, not a C++ slot: it runs for every row of a re-filter.
  GtkTreeModelFilterVisibleFunc rule = nullptr;
  gpointer rule_data = nullptr;
  bool wraps_to_fit = false;
};

// Rebuilds the columns of a page's trees with the current name display; each
// step is done for every tree before the next.
void update_species_columns(SurveyWindow *window, const std::vector<SpeciesTreeView *> &views,
                            const char *last_title);

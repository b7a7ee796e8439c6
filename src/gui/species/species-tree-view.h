#pragma once

#include <gtkmm.h>

#include <vector>

class SpeciesHost;
class SpeciesList;
class SpeciesRule;

// One species tree of a page with the two columns it keeps for its life.
struct SpeciesTreeView {
  Gtk::TreeView *tree = nullptr;
  Glib::RefPtr<Gtk::TreeSelection> selection;
  Gtk::TreeViewColumn id_column;
  Gtk::CellRendererText id_renderer;
  Gtk::TreeViewColumn name_column;
  Gtk::CellRendererText name_renderer;
  // The store column the name column shows, through the window's row theme.
  const Gtk::TreeModelColumn<Glib::ustring> *name_source = nullptr;

  // Titles the ID column and packs both renderers; adds no column yet.
  void prepare(SpeciesHost *window, Gtk::TreeView *view);
  // The mouse, key and popup-menu handling that opens the abundance popup.
  void connect_popup(SpeciesHost *window, const char *tree_name, bool wide_debug);

  // The tree shows every row of `source`.
  void show_all_of(SpeciesList &source);
  // The tree shows the rows of `source` that `rule` lets through, in a model
  // of its own, chosen anew on every re-filter.
  void filter_by(SpeciesList &source, SpeciesRule *rule);
  // The tree lets go of its model while the rows are chosen and takes it back
  // after: it then reads the rows once instead of following each change.
  Glib::RefPtr<Gtk::TreeModel> refilter();
  // Lets go of the model while the lists are refilled, so nothing follows
  // every row; the next refilter (or attach) gives it back.
  void detach();
  void attach(const Glib::RefPtr<Gtk::TreeModel> &model);

  // Every row of this tree has one line of one height: the tree then measures
  // one row instead of each, and its columns get their widths from the widest
  // texts of the list.  Call once, after prepare.
  void use_fixed_rows();
  // Widths of the columns for the texts the list holds now; a tree not on
  // screen gets them when it is shown, or ahead of that when asked.
  void fit_columns();
  void fit_columns_ahead();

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

  SpeciesHost *owner = nullptr;
  // The tree's own rows of the list it shows.
  Glib::RefPtr<Gtk::TreeModel> filter;
  SpeciesList *list = nullptr;
  SpeciesRule *rule = nullptr;
  bool wraps_to_fit = false;
  bool fixed_rows = false;
  // The store changed since the widths were last fitted.
  bool widths_stale = true;
  int id_model_column = 0;
  // The model column each text column shows, in column order after the ID column.
  std::vector<int> text_model_columns;
};

// Rebuilds the columns of a page's trees with the current name display; each
// step is done for every tree before the next.
void update_species_columns(SpeciesHost *window, const std::vector<SpeciesTreeView *> &views,
                            const char *last_title);

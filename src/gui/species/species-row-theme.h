#pragma once

#include <gtkmm.h>

#include "core/species/row-colours.h"

class SpeciesHost;

// The species rows' colours for the theme in use. The stores keep the rows'
// markup as it always was; the trees show it through this, so that a change
// of theme (a dark variant, say) shows at once without rebuilding a store.
class SpeciesRowTheme {
 public:
  // Takes the colours from this tree's style, now and on every change of it.
  void follow(SpeciesHost *window, Gtk::TreeView &tree);
  const RowPalette &palette() const { return colours; }
  // A row's stored markup as the tree shows it.
  Glib::ustring shown(const Glib::ustring &stored, bool selected = false) const;
  // Shows the markup of a store column through the theme in a tree's text
  // renderer. Plain toolkit types: it runs for every row a tree measures.
  // `tree` tells whether the row is selected.
  void render(GtkCellRenderer *renderer, GtkTreeModel *model, GtkTreeIter *row, int column,
              GtkTreeView *tree) const;
  // The ID column's text: a species' number as plain text, "Family" in the
  // family colours (the selection's text colour on a selected row).
  void render_id(GtkCellRenderer *renderer, int species_id, bool selected) const;
  // The shadings of the legend in this label keep a readable text colour,
  // whatever text the label is given later.
  void follow_legend(Gtk::Label &label);

 private:
  void read(Gtk::TreeView &tree);
  void fit_legend();

  SpeciesHost *window = nullptr;
  RowPalette colours = row_palette({1, 1, 1}, {0, 0, 0});
  Gtk::Label *legend = nullptr;
};

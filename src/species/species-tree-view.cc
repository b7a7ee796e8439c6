/*
 * Sets up species trees, filters their rows and rebuilds their columns. A view is first prepared,
 * then given a store and a rule by filter_by; the tree shows them only once refilter has run.
 * Columns are rebuilt separately by update_species_columns, which reuses the ID and name columns
 * and makes the others anew.
 */
#include "species/species-tree-view.h"

#include "ui/survey-window.h"

void SpeciesTreeView::prepare(SurveyWindow *window, Gtk::TreeView *view) {
  tree = view;
  selection = tree->get_selection();
  id_column.set_title("ID");
  id_column.pack_start(id_renderer, true);
  // The window writes the ID text for each row, so family rows can show a word instead of a
  // number.
  id_column.set_cell_data_func(id_renderer, sigc::mem_fun(*window, &SurveyWindow::render_id_cell));
  name_column.pack_start(name_renderer, true);
}

void SpeciesTreeView::connect_popup(SurveyWindow *window, const char *tree_name, bool wide_debug) {
  tree->signal_button_press_event().connect(
      sigc::bind(sigc::mem_fun(*window, &SurveyWindow::on_species_button_press), tree, tree_name,
                 wide_debug),
      false);
  tree->signal_key_press_event().connect(
      sigc::bind(sigc::mem_fun(*window, &SurveyWindow::on_species_key_press), tree), false);
  tree->signal_popup_menu().connect(
      sigc::bind(sigc::mem_fun(*window, &SurveyWindow::on_species_popup_menu), tree));
}

// Only remembers its arguments. The data must stay valid as long as a filter uses it, since no
// destroy callback is registered.
void SpeciesTreeView::filter_by(const Glib::RefPtr<Gtk::TreeStore> &source,
                                GtkTreeModelFilterVisibleFunc visible, gpointer data) {
  store = source;
  rule = visible;
  rule_data = data;
}

Glib::RefPtr<Gtk::TreeModelFilter> SpeciesTreeView::refilter() {
  // Of plain toolkit type, for the same reason as the stores.
  auto filter = Glib::wrap(
      GTK_TREE_MODEL_FILTER(gtk_tree_model_filter_new(GTK_TREE_MODEL(store->gobj()), nullptr)));
  // The rule is set before the tree gets the model, so unfiltered rows are never shown.
  gtk_tree_model_filter_set_visible_func(filter->gobj(), rule, rule_data, nullptr);
  tree->set_model(filter);
  return filter;
}

// The tree stays empty until refilter gives it a new model.
void SpeciesTreeView::detach() { tree->unset_model(); }

namespace {

Gtk::TreeViewColumn *text_column(const Glib::ustring &title,
                                 const Gtk::TreeModelColumn<Glib::ustring> &column, bool markup) {
  auto *view_column = Gtk::make_managed<Gtk::TreeViewColumn>(title);
  auto *renderer = Gtk::make_managed<Gtk::CellRendererText>();
  renderer->property_editable() = false;
  view_column->pack_start(*renderer, true);
  // Markup columns need escaped text; in a plain "text" column a "<" shows as it is.
  view_column->add_attribute(*renderer, markup ? "markup" : "text", column);
  return view_column;
}

}  // namespace

void update_species_columns(SurveyWindow *window, const std::vector<SpeciesTreeView *> &views,
                            const char *last_title) {
  // Must come first: the choice of columns below depends on the flags it sets.
  window->read_name_display();
  const SurveyState &survey = window->survey;
  const SpeciesTreeColumns &columns = window->species_columns;
  for (SpeciesTreeView *view : views) {
    view->tree->remove_all_columns();
    view->tree->append_column(view->id_column);
  }
  const char *title = "Common Name";
  const Gtk::TreeModelColumn<Glib::ustring> *name = &columns.common_name_markup;
  // Scientific names are also the fallback when neither name flag is set.
  if (!survey.show_common_name) {
    title = "Scientific Name";
    name = &columns.scientific_name_markup;
  } else if (survey.show_scientific_name) {
    title = "Common + Scientific Names";
    name = &columns.both_names_markup;
  }
  for (SpeciesTreeView *view : views) {
    // The name renderer outlives each rebuild, so its old binding is removed before the new one is
    // added.
    view->name_column.clear_attributes(view->name_renderer);
    view->name_column.set_title(title);
    view->name_column.add_attribute(view->name_renderer, "markup", *name);
    view->tree->append_column(view->name_column);
  }
  if (survey.show_spanish_name) {
    for (SpeciesTreeView *view : views) {
      view->tree->append_column(*text_column("Spanish Name", columns.spanish_name_markup, true));
    }
  }
  for (SpeciesTreeView *view : views) {
    view->tree->append_column(*text_column(last_title, columns.abundance_label, false));
  }
}

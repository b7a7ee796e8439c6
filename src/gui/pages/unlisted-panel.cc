#include "gui/pages/unlisted-panel.h"
#include "core/base/i18n.h"

#include "core/base/debug.h"
#include "core/data/region-fish-info.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"
#include "gui/species/tree-scroller.h"

namespace {

const char *const NO_TYPE_TEXT =
    N_("Please select a survey location and type on the Survey Info Part 1 tab.");


Glib::ustring text_column(GtkTreeModel *model, GtkTreeIter *row, int column) {
  gchar *text = nullptr;
  gtk_tree_model_get(model, row, column, &text, -1);
  Glib::ustring value = text ? text : "";
  g_free(text);
  return value;
}

int markup_column(const SpeciesTreeColumns &c, NameColumn column) {
  switch (column) {
    case NameColumn::SCIENTIFIC:
      return c.scientific_name_markup.index();
    case NameColumn::BOTH:
      return c.both_names_markup.index();
    case NameColumn::SPANISH:
      return c.spanish_name_markup.index();
    default:
      return c.common_name_markup.index();
  }
}

// A family row and the species rows under it in the unlisted store, read through
// the toolkit directly: a search reads every row of the region.
class StoreSpeciesRows : public SpeciesRows {
 public:
  StoreSpeciesRows(GtkTreeModel *model, GtkTreeIter *family, const SpeciesTreeColumns &columns)
      : model_(model), family_(family), columns_(columns) {}
  bool next() override {
    valid_ = started_ ? gtk_tree_model_iter_next(model_, &at_)
                      : gtk_tree_model_iter_children(model_, &at_, family_);
    started_ = true;
    return valid_;
  }
  int species_id() const override {
    int id = -1;
    gtk_tree_model_get(model_, const_cast<GtkTreeIter *>(&at_), columns_.species_id.index(), &id,
                       -1);
    return id;
  }
  Glib::ustring name_markup(NameColumn column) const override {
    return text_column(model_, const_cast<GtkTreeIter *>(&at_), markup_column(columns_, column));
  }
  Glib::ustring family_markup(NameColumn column) const override {
    return text_column(model_, family_, markup_column(columns_, column));
  }

 private:
  GtkTreeModel *model_;
  GtkTreeIter *family_;
  GtkTreeIter at_{};
  const SpeciesTreeColumns &columns_;
  bool started_ = false;
  bool valid_ = false;
};

}  // namespace

UnlistedPanel::UnlistedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void UnlistedPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  keep_window(owner);
  unlisted_instructions = lookup_widget<Gtk::Label>(builder, "unlisted_instructions");
  selected_species_box = lookup_widget<Gtk::Box>(builder, "selected_species_box");
  Gtk::TreeView *selected = lookup_widget<Gtk::TreeView>(builder, "selected_species_tree");
  search_box = lookup_widget<Gtk::Box>(builder, "search_box");
  species_search = lookup_widget<Gtk::Entry>(builder, "species_search");
  species_search_by = lookup_derived<DropDownBox>(builder, "species_search_by");
  found_species_box = lookup_widget<Gtk::Box>(builder, "found_species_box");
  found_species_heading = lookup_widget<Gtk::Label>(builder, "found_species_heading");
  no_found_species_heading = lookup_widget<Gtk::Label>(builder, "no_found_species_heading");
  Gtk::TreeView *found = lookup_widget<Gtk::TreeView>(builder, "found_species_tree");

  selected_species_tree.prepare(window, selected);
  selected_species_tree.use_fixed_rows();
  selected_species_tree.filter_by(window->unlisted_store, &selected_visible, this);
  selected_filter = selected_species_tree.refilter();
  selected_species_tree.connect_popup(window, "selected_species", false);

  found_species_tree.prepare(window, found);
  found_species_tree.use_fixed_rows();
  found_species_tree.filter_by(window->unlisted_store, &found_visible, this);
  found_filter = found_species_tree.refilter();
  found_species_tree.connect_popup(window, "found_species", false);
  enable_species_type_ahead(selected, window);
  enable_species_type_ahead(found, window);
  keep_changes_inside_scroller(selected);
  keep_changes_inside_scroller(found);
  quick_entry.attach(this, window, true);

  found_species_heading->hide();
  no_found_species_heading->hide();
  selected_species_box->hide();
  found_species_box->hide();

  species_search_by->set_active(0);
  search.search_mode = SEARCH_BY_COMMON_NAME;
  species_search->signal_changed().connect(sigc::mem_fun(*this, &UnlistedPanel::do_search));
  species_search_by->signal_changed().connect(sigc::mem_fun(*this, &UnlistedPanel::do_search));
  update_columns();
}

void UnlistedPanel::clear_for_no_survey_type() {
  species_search->set_text("");
  unlisted_instructions->set_markup(_(NO_TYPE_TEXT));
}

void UnlistedPanel::update_for_survey_type() {
  if (window->survey.survey_type) {
    unlisted_instructions->set_markup(
        _("Search for a species to add that was not found on the Listed Species page - <b>fish "
          "only, please</b>."));
  } else {
    clear_for_no_survey_type();
  }
  do_search();
  refresh_selected_tree();
}

void UnlistedPanel::refresh_selected_tree() {
  selected_count = 0;
  selected_filter = selected_species_tree.refilter();
  selected_species_tree.tree->expand_all();
  selected_species_box->set_visible(selected_count > 0);
}

void UnlistedPanel::do_search() {
  const SurveyState &survey = window->survey;
  search.search_terms.clear();
  const Glib::ustring text = normalise_search_text(species_search->get_text());
  if (survey.region_fish) search.size_cache(survey.region_fish->species.size());
  if (text.empty()) {
    found_species_box->hide();
    return;
  }
  search.search_terms = split_search_terms(text);
  if (!survey.survey_type) {
    found_species_box->hide();
    return;
  }
  found_species_box->show();
  const Glib::ustring label = species_search_by->active_label();
  Glib::ustring shown_label = label;
  if (text == "__all__") {
    search.search_mode = SEARCH_ALL_SPECIES;
    shown_label = "(all) " + label;
  } else {
    bool known = false;
    search.search_mode = search_mode_for_label(label, &known);
    if (!known) shown_label = "Unknown: " + label;
  }
  debug_printf(0, "\nSearching for %s by %s (%d):\n",
               search_debug_terms(text, search.search_terms).c_str(), shown_label.c_str(),
               search.search_mode);
  refilter_found();
}

void UnlistedPanel::refilter_found() {
  search.begin_evaluation();
  found_filter = found_species_tree.refilter();
  debug_printf(0, "search found %d\n", search.found_count);
  found_species_tree.tree->expand_all();
  show_found_headings();
}

void UnlistedPanel::show_found_headings() {
  found_species_heading->set_visible(search.found_count > 0);
  no_found_species_heading->set_visible(search.found_count <= 0);
}

void UnlistedPanel::refresh_species_lists() {
  refresh_selected_tree();
  if (!found_filter) {
    refilter_found();
    return;
  }
  // A choice changes no search result, and the filter passes the new label on
  // by itself; made anew, it would throw the user back to the top of the list.
  debug_printf(0, "search found %d\n", search.found_count);
  found_species_tree.tree->expand_all();
  show_found_headings();
}

bool UnlistedPanel::search_filter(const Gtk::TreeModel::const_iterator &row) {
  return search_row(row->get_model_gobject(), const_cast<GtkTreeIter *>(row->gobj()));
}

bool UnlistedPanel::search_row(GtkTreeModel *model, GtkTreeIter *row) {
  const SpeciesTreeColumns &c = window->species_columns;
  if (search.search_terms.empty()) return false;
  int id = -1;
  gtk_tree_model_get(model, row, c.species_id.index(), &id, -1);
  if (id >= 0) return search.species_visible(id);
  const SurveyState &survey = window->survey;
  const NameDisplay display{survey.show_common_name, survey.show_scientific_name,
                            survey.show_spanish_name};
  StoreSpeciesRows species(model, row, c);
  return search.evaluate_family(species, display);
}

gboolean UnlistedPanel::found_visible(GtkTreeModel *model, GtkTreeIter *row, gpointer self) {
  return static_cast<UnlistedPanel *>(self)->search_row(model, row);
}

gboolean UnlistedPanel::selected_visible(GtkTreeModel *model, GtkTreeIter *row, gpointer self) {
  auto *page = static_cast<UnlistedPanel *>(self);
  return page->window->marked_row(model, row, false, &page->selected_count);
}

void UnlistedPanel::detach_filters() {
  search.forget_texts();
  start_learning_texts();
  selected_species_tree.detach();
  selected_filter.reset();
  found_species_tree.detach();
  found_filter.reset();
}

void UnlistedPanel::start_learning_texts() {
  learning.disconnect();
  families_learned = 0;
  // Not before the window is on the screen: start-up waits for none of it.
  Gtk::Widget *top = get_toplevel();
  if (top != nullptr && top->get_is_toplevel() && !top->get_mapped()) {
    learning = top->signal_map_event().connect([this](GdkEventAny *) {
      learning.disconnect();
      start_learning_texts();
      return false;
    });
    return;
  }
  // Below the drawing: a frame is never held up by more than one step.
  learning = Glib::signal_idle().connect(sigc::mem_fun(*this, &UnlistedPanel::learn_texts_step),
                                         Glib::PRIORITY_LOW);
}

bool UnlistedPanel::learn_texts_step() {
  constexpr gint64 STEP_US = 3000;
  const gint64 until = g_get_monotonic_time() + STEP_US;
  GtkTreeModel *model = GTK_TREE_MODEL(window->unlisted_store->gobj());
  // The store's rows keep their iterators until it is refilled, which starts
  // the reading over.
  bool more = families_learned == 0 ? gtk_tree_model_get_iter_first(model, &next_family)
                                    : gtk_tree_model_iter_next(model, &next_family);
  while (more) {
    ++families_learned;
    StoreSpeciesRows species(model, &next_family, window->species_columns);
    while (species.next()) search.learn_texts(species.species_id(), species);
    if (g_get_monotonic_time() >= until) return true;
    more = gtk_tree_model_iter_next(model, &next_family);
  }
  return false;
}

void UnlistedPanel::update_columns() {
  update_species_columns(window, {&selected_species_tree, &found_species_tree},
                         _("Number seen (click to change)"));
  selected_species_tree.tree->expand_all();
  found_species_tree.tree->expand_all();
}

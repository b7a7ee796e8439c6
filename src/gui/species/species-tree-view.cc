/*
 * Drives a species tree from prepared columns to fitted widths. prepare must run first, because it
 * sets the owner and tree that the other methods use, and a list must be set before refilter.
 * update_species_columns rebuilds the columns of a group of trees and records which model column
 * each one shows, and the width fitting relies on that record. Rows change while the model is
 * detached, and a stale flag puts off measuring until the tree is on screen. Trees with fixed rows
 * take their widths from the list's records, while wrapping trees divide the visible width
 * instead.
 */
#include "gui/species/species-tree-view.h"
#include "core/base/i18n.h"

#include <algorithm>
#include <string>

#include "gui/species/species-host.h"
#include "gui/species/species-list.h"

void SpeciesTreeView::prepare(SpeciesHost *window, Gtk::TreeView *view) {
  owner = window;
  tree = view;
  id_model_column = window->species_columns.species_id.index();
  selection = tree->get_selection();
  id_column.set_title(_("ID"));
  id_column.pack_start(id_renderer, true);
  // The raw `this` goes to GTK as callback data with no destroy notice, so the struct must stay at
  // the same address for as long as its columns are drawn.
  gtk_tree_view_column_set_cell_data_func(
      id_column.gobj(), GTK_CELL_RENDERER(id_renderer.gobj()),
      [](GtkTreeViewColumn *, GtkCellRenderer *r, GtkTreeModel *model, GtkTreeIter *row,
         gpointer self) {
        const auto *view = static_cast<SpeciesTreeView *>(self);
        int id = 0;
        gtk_tree_model_get(model, row, view->id_model_column, &id, -1);
        // "Family" on the selection reads in the selection's text colour.
        const bool selected =
            id < 0 && gtk_tree_selection_iter_is_selected(view->selection->gobj(), row);
        view->owner->row_theme.render_id(r, id, selected);
      },
      this, nullptr);
  name_column.pack_start(name_renderer, true);
  // The callback below follows this pointer at each draw, so update_species_columns can switch the
  // kind of name by changing the pointer alone.
  name_source = &window->species_columns.common_name_markup;
  gtk_tree_view_column_set_cell_data_func(
      name_column.gobj(), GTK_CELL_RENDERER(name_renderer.gobj()),
      [](GtkTreeViewColumn *, GtkCellRenderer *r, GtkTreeModel *model, GtkTreeIter *row,
         gpointer self) {
        const auto *view = static_cast<SpeciesTreeView *>(self);
        view->owner->row_theme.render(r, model, row, view->name_source->index(),
                                      view->tree->gobj());
      },
      this, nullptr);
}

// The `false` arguments run the button and key handlers before the tree's own, so a handler that
// returns true keeps the tree from acting on the event. `tree_name` is bound as a pointer, so its
// text must outlive the connection.
void SpeciesTreeView::connect_popup(SpeciesHost *window, const char *tree_name, bool wide_debug) {
  tree->signal_button_press_event().connect(
      sigc::bind(sigc::mem_fun(*window, &SpeciesHost::on_species_button_press), tree, tree_name,
                 wide_debug),
      false);
  tree->signal_key_press_event().connect(
      sigc::bind(sigc::mem_fun(*window, &SpeciesHost::on_species_key_press), tree), false);
  tree->signal_popup_menu().connect(
      sigc::bind(sigc::mem_fun(*window, &SpeciesHost::on_species_popup_menu), tree));
}

// Only the address is kept, so the list must outlive its use here.
void SpeciesTreeView::show_all_of(SpeciesList &source) {
  list = &source;
}

void SpeciesTreeView::filter_by(SpeciesList &source, SpeciesRule *visible) {
  show_all_of(source);
  filter = source.new_view();
  rule = visible;
}

// The cursor is remembered by species id, not by path, because paths shift when rows come and go.
// If the cursor was on a family row, or the species no longer passes the rule, no cursor is
// restored.
Glib::RefPtr<Gtk::TreeModel> SpeciesTreeView::refilter() {
  // A user moving through the tree by keyboard keeps the row the cursor was
  // on (after the abundance popup, say); a new model would drop it.
  const int cursor_species = tree->is_focus() ? species_at_cursor() : -1;
  // This does not go through detach, which would mark the widths stale. They are fitted to the
  // whole list, and choosing other rows from it does not change that.
  tree->unset_model();
  list->show(filter, rule);
  attach(filter);
  if (cursor_species >= 0) put_cursor_on_species(cursor_species);
  return filter;
}

// Family rows carry negative ids, so callers test for a value below zero rather than for -1 alone.
int SpeciesTreeView::species_at_cursor() const {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  tree->get_cursor(path, column);
  if (path.empty() || !tree->get_model()) return -1;
  const Gtk::TreeModel::iterator row = tree->get_model()->get_iter(path);
  return row ? (*row)[owner->species_columns.species_id] : -1;
}

// Needs a model on the tree. The walk stops at the first row with this id, and without a match the
// cursor stays as it is.
void SpeciesTreeView::put_cursor_on_species(int species_id) {
  const Glib::RefPtr<Gtk::TreeModel> model = tree->get_model();
  Gtk::TreeModel::Path found;
  model->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    if ((*it)[owner->species_columns.species_id] != species_id) return false;
    found = model->get_path(it);
    return true;
  });
  if (found.empty()) return;
  // A species under a collapsed family has no visible row, so its family is opened before the
  // cursor moves there.
  tree->expand_to_path(found);
  tree->set_cursor(found);
}

void SpeciesTreeView::detach() {
  tree->unset_model();
  widths_stale = true;
}

// After a detach the widths are stale, so they are fitted again here. After a plain refilter they
// usually still hold and nothing is measured.
void SpeciesTreeView::attach(const Glib::RefPtr<Gtk::TreeModel> &model) {
  tree->set_model(model);
  if (widths_stale) fit_columns();
}

namespace {

// Where a themed text renderer finds its model column.
const char *const MODEL_COLUMN = "marola-model-column";

// Shows a markup column through the window's row theme.
void show_themed(GtkTreeViewColumn *view_column, GtkCellRenderer *renderer, GtkTreeModel *model,
                 GtkTreeIter *row, gpointer window) {
  // text_column stored the number on the renderer, which lets one function serve every markup
  // column. Column 0 is stored as a null pointer and reads back as 0.
  const int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), MODEL_COLUMN));
  GtkWidget *tree = gtk_tree_view_column_get_tree_view(view_column);
  static_cast<SpeciesHost *>(window)->row_theme.render(
      renderer, model, row, column, tree ? GTK_TREE_VIEW(tree) : nullptr);
}

// Markup columns are drawn through the row theme, and the others bind their text straight from the
// model. Column and renderer are managed objects: the tree owns the column once it is appended,
// and remove_all_columns lets it go.
Gtk::TreeViewColumn *text_column(const Glib::ustring &title,
                                 const Gtk::TreeModelColumn<Glib::ustring> &column, bool markup,
                                 SpeciesTreeView *view) {
  auto *view_column = Gtk::make_managed<Gtk::TreeViewColumn>(title);
  auto *renderer = Gtk::make_managed<Gtk::CellRendererText>();
  renderer->property_editable() = false;
  view_column->pack_start(*renderer, true);
  if (markup) {
    g_object_set_data(G_OBJECT(renderer->gobj()), MODEL_COLUMN,
                      GINT_TO_POINTER(column.index()));
    gtk_tree_view_column_set_cell_data_func(view_column->gobj(),
                                            GTK_CELL_RENDERER(renderer->gobj()), show_themed,
                                            view->owner, nullptr);
  } else {
    view_column->add_attribute(*renderer, "text", column);
  }
  // GTK's fixed height mode accepts only columns of fixed sizing, so this must be set before the
  // caller appends the column.
  if (view->fixed_rows) view_column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  // Entries must be pushed in the order the columns are appended, since fit_columns_ahead pairs
  // entry i with tree column i + 1.
  view->text_model_columns.push_back(column.index());
  return view_column;
}

}  // namespace

void update_species_columns(SpeciesHost *window, const std::vector<SpeciesTreeView *> &views,
                            const char *last_title) {
  // Brings the name flags in `survey` up to date before they are read below.
  window->read_name_display();
  const SurveyState &survey = window->survey;
  const SpeciesTreeColumns &columns = window->species_columns;
  for (SpeciesTreeView *view : views) {
    // The ID and name columns are members of the view, so they survive the removal and are
    // appended again. The Spanish and last columns are made anew each time.
    view->tree->remove_all_columns();
    view->tree->append_column(view->id_column);
    view->text_model_columns.clear();
  }
  // Common names are the starting choice. With the common flag off the scientific name is used,
  // whatever the other flag says, and with both flags on the combined column is used.
  const char *title = _("Common Name");
  const Gtk::TreeModelColumn<Glib::ustring> *name = &columns.common_name_markup;
  if (!survey.show_common_name) {
    title = _("Scientific Name");
    name = &columns.scientific_name_markup;
  } else if (survey.show_scientific_name) {
    title = _("Common + Scientific Names");
    name = &columns.both_names_markup;
  }
  for (SpeciesTreeView *view : views) {
    view->name_column.clear_attributes(view->name_renderer);
    view->name_column.set_title(title);
    view->name_source = name;
    view->text_model_columns.push_back(name->index());
    view->tree->append_column(view->name_column);
  }
  if (survey.show_spanish_name) {
    for (SpeciesTreeView *view : views) {
      view->tree->append_column(
          *text_column(_("Spanish Name"), columns.spanish_name_markup, true, view));
    }
  }
  for (SpeciesTreeView *view : views) {
    // The abundance labels are plain text and must come last: fit_columns_ahead measures the last
    // text column without markup, and fit_names gives it the smaller share.
    view->tree->append_column(*text_column(last_title, columns.abundance_label, false, view));
  }
  // Fitting waits until every column stands, because it pairs columns with the recorded model
  // columns by position.
  for (SpeciesTreeView *view : views) view->fit_columns();
}

namespace {

// The texts of a list that may be the widest of a column: the longest few.
// Widths follow lengths closely enough that the widest is among them.
constexpr size_t WIDEST_CANDIDATES = 12;

// Keeps the texts sorted from longest to shortest, at most WIDEST_CANDIDATES of them. Length is
// counted in bytes, so an accented letter counts for more than a plain one.
struct Candidates {
  std::vector<std::string> texts;
  void offer(const std::string &text) {
    const size_t length = text.size();
    // A full list turns away a text no longer than its shortest. With 12 texts whose last has 18
    // bytes, one of 18 is dropped, while one of 19 goes in and pushes the last one out.
    if (texts.size() == WIDEST_CANDIDATES && length <= texts.back().size()) return;
    auto at = std::find_if(texts.begin(), texts.end(),
                           [length](const std::string &t) { return t.size() < length; });
    texts.insert(at, text);
    if (texts.size() > WIDEST_CANDIDATES) texts.pop_back();
  }
};

// The width a renderer asks for to show the text in the tree.
int text_width(Gtk::CellRendererText &renderer, Gtk::TreeView &tree, const std::string &text,
               bool markup) {
  if (markup) {
    renderer.property_markup() = text;
  } else {
    renderer.property_text() = text;
  }
  int minimum = 0, natural = 0;
  renderer.get_preferred_width(tree, minimum, natural);
  return natural;
}

int header_width(Gtk::TreeViewColumn &column) {
  Gtk::Widget *button = column.get_button();
  if (!button) return 0;
  int minimum = 0, natural = 0;
  button->get_preferred_width(minimum, natural);
  return natural;
}

}  // namespace

// Must come before update_species_columns builds the text columns, because text_column reads
// `fixed_rows` to choose their sizing. The two permanent columns are switched to fixed sizing
// before the tree enters fixed height mode, which demands it.
void SpeciesTreeView::use_fixed_rows() {
  fixed_rows = true;
  id_column.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  name_column.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  tree->set_fixed_height_mode(true);
  // A tree of a page not on screen gets its widths when the page is shown.
  tree->signal_map().connect([this] {
    if (widths_stale) fit_columns();
  });
}

// Marks the widths stale even when the tree is not mapped, so that the map handler finds work to
// do later.
void SpeciesTreeView::fit_columns() {
  if (!fixed_rows || !list) return;
  widths_stale = true;
  if (tree->get_mapped()) fit_columns_ahead();
}

// Can run before the tree is shown. The map handler then finds the widths fresh and does not
// measure a second time.
void SpeciesTreeView::fit_columns_ahead() {
  if (!fixed_rows || !list || !widths_stale) return;
  // Cleared before the column check below. A tree without columns loses nothing, since
  // update_species_columns calls fit_columns once they exist and that sets the flag again.
  widths_stale = false;
  const std::vector<Gtk::TreeViewColumn *> columns = tree->get_columns();
  if (columns.empty() || columns.front() != &id_column) return;
  std::vector<Candidates> candidates(text_model_columns.size());
  // Every row of the list, read where it is kept.
  const SpeciesRecords &records = list->records();
  for (const std::vector<SpeciesRecord> *rows : {&records.families, &records.species}) {
    for (const SpeciesRecord &row : *rows) {
      for (size_t i = 0; i < text_model_columns.size(); ++i)
        candidates[i].offer(species_model_text(row, text_model_columns[i]));
    }
  }
  const int largest_id = records.largest_id();
  // The ID column holds the expanders: a species row sits two of them in.
  int expander = 0, separator = 0;
  tree->get_style_property("expander-size", expander);
  tree->get_style_property("horizontal-separator", separator);
  // With an expander of 14, a separator of 2 and no extra level indentation, this gives 2 * (14 +
  // 2) = 32 pixels.
  const int indent = 2 * (expander + separator) + tree->get_level_indentation();
  // The largest id stands for all ids, as it has the most digits: 37 is measured as "0037:" and
  // 12345 as "12345:". The bold family word may still be wider.
  int id_width = std::max(
      text_width(id_renderer, *tree,
                 std::string("<span weight=\"bold\" fgcolor=\"blue\">") + _("Family") + "</span>",
                 true),
      text_width(id_renderer, *tree, Glib::ustring::sprintf("%04d:", largest_id), true));
  id_column.set_fixed_width(std::max(indent + id_width, header_width(id_column)));
  // Text column i sits at `columns[i + 1]`, after the ID column. The second bound guards against a
  // tree with fewer columns than recorded entries.
  for (size_t i = 0; i < text_model_columns.size() && i + 1 < columns.size(); ++i) {
    Gtk::TreeViewColumn *column = columns[i + 1];
    auto *renderer = dynamic_cast<Gtk::CellRendererText *>(column->get_first_cell());
    if (!renderer) continue;
    // With three text columns, 0 and 1 are markup and 2, the abundance label, is plain.
    const bool markup = i + 1 < text_model_columns.size();
    int width = header_width(*column);
    for (const std::string &text : candidates[i].texts) {
      // Measured as the tree shows it: shaded names carry their range word.
      const std::string shown = markup ? owner->row_theme.shown(text).raw() : text;
      width = std::max(width, text_width(*renderer, *tree, shown, markup));
    }
    column->set_fixed_width(width + separator);
  }
}

namespace {

// Room a wrapped text cell needs beside its text: the renderer's padding and
// the tree's spacing between columns.
constexpr int CELL_SLACK = 18;
// Narrower than this a text breaks into too many lines; scrolling reads better.
constexpr int MIN_WRAP_WIDTH = 60;

// A column header that wraps like the texts below it, so that the title does
// not hold the column wider than its wrapped texts.
void wrap_header(Gtk::TreeViewColumn *column) {
  auto *title = dynamic_cast<Gtk::Label *>(column->get_widget());
  if (!title) {
    title = Gtk::make_managed<Gtk::Label>();
    title->set_line_wrap(true);
    title->set_xalign(0);
    title->show();
    column->set_widget(*title);
  }
  // Setting a label's text queues a new layout, and this runs from the scroller's size handler, so
  // an unchanged title is left alone.
  if (title->get_text() != column->get_title()) title->set_text(column->get_title());
}

}  // namespace

// The tree must already sit directly in its scrolled window. Otherwise no resize handler is
// connected and fit_names also returns without wrapping.
void SpeciesTreeView::wrap_names_to_fit() {
  wraps_to_fit = true;
  name_column.set_expand(true);
  auto *scroller = dynamic_cast<Gtk::ScrolledWindow *>(tree->get_parent());
  if (!scroller) return;
  scroller->signal_size_allocate().connect([this](Gtk::Allocation &) { fit_names(); });
}

void SpeciesTreeView::fit_names() {
  if (!wraps_to_fit) return;
  auto *scroller = dynamic_cast<Gtk::ScrolledWindow *>(tree->get_parent());
  if (!scroller) return;
  // The ID column keeps its width; the texts share the rest, names taking
  // more than the abundance labels.
  struct Wrapped {
    Gtk::CellRendererText *text;
    int weight;
  };
  std::vector<Wrapped> wrapped;
  // The adjustment's page size is the width on view, not the full width of the scrolled content.
  const int visible = static_cast<int>(scroller->get_hadjustment()->get_page_size());
  int room = visible, weights = 0;
  const std::vector<Gtk::TreeViewColumn *> columns = tree->get_columns();
  for (Gtk::TreeViewColumn *column : columns) {
    auto *text = dynamic_cast<Gtk::CellRendererText *>(column->get_first_cell());
    if (column == &id_column || !text) {
      room -= column->get_width();
      continue;
    }
    wrap_header(column);
    const int weight = column == columns.back() ? 2 : 3;
    wrapped.push_back({text, weight});
    weights += weight;
    room -= CELL_SLACK;
  }
  // Before the first allocation there is no width to share. Without wrapped columns `weights`
  // would be zero and the division below would fail.
  if (visible <= 0 || wrapped.empty()) return;
  bool changed = false;
  for (const Wrapped &w : wrapped) {
    // With 400 visible, an ID column of 60 and three text columns, room is 400 - 60 - 3 * 18 = 286
    // and the weights add up to 8. Names get 286 * 3 / 8 = 107 and the abundance labels 286 * 2 /
    // 8 = 71. In a very narrow tree the minimum wins and the columns may exceed the view.
    const int width = std::max(room * w.weight / weights, MIN_WRAP_WIDTH);
    // Resizing the columns can bring another size allocation and so another call. That call finds
    // the same widths and changes nothing, which ends the cycle.
    if (w.text->property_wrap_width() == width) continue;
    w.text->property_wrap_mode() = Pango::WRAP_WORD;
    w.text->property_wrap_width() = width;
    changed = true;
  }
  // Rows are measured anew only when asked; otherwise they keep one line's height.
  if (changed) tree->columns_autosize();
}

/*
 * Turns typed text into an abundance mark on a species. Each text change runs refresh, which
 * rebuilds the species index if the survey's source data changed, has core evaluate the text and
 * draws the outcome as a status line and a popover list. Arrow keys move highlighted through that
 * list, and Enter runs commit, which marks the species, completes the name or rings the bell. The
 * state shared by these steps is shown, the last outcome, and highlighted, a row position in it.
 * The second part adds type-ahead search to a species tree through a GTK comparison callback.
 */
#include "gui/pages/quick-entry-view.h"

#include <algorithm>

#include "core/app/my-app.h"
#include "core/data/abundance-choices.h"
#include "core/data/region-fish-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "gui/pages/listed-panel.h"
#include "core/species/species-lists.h"
#include "core/species/species-markup.h"
#include "gui/pages/page-host.h"

namespace {

// Type 2 invertebrates are marked from this survey subtype's list.
constexpr int SHARED_CHOICES_SUBTYPE = 99;

const char *const NO_TYPE_TEXT =
    "Please select a survey location and type on the Survey Info Part 1 tab.";
const char *const UPLOADED_TEXT = "This survey has been uploaded and can no longer change.";

// Finds the right edge of the furthest child: one at left 2 with span 3 gives 5. An empty grid
// gives 1, so the result is a valid span.
int grid_width(Gtk::Grid *grid) {
  int width = 1;
  for (Gtk::Widget *child : grid->get_children()) {
    int left = 0, span = 1;
    gtk_container_child_get(GTK_CONTAINER(grid->gobj()), child->gobj(), "left-attach", &left,
                            "width", &span, nullptr);
    width = std::max(width, left + span);
  }
  return width;
}

}  // namespace

// Must run before the other methods do any work: refresh returns at once while window is null. The
// widgets are managed, so their containers own them and the member pointers only refer to them.
void QuickEntryView::attach(Gtk::Grid *page, PageHost *owner, bool unlisted_page) {
  window = owner;
  unlisted = unlisted_page;
  auto *row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto *label = Gtk::make_managed<Gtk::Label>("_Quick entry:", true);
  entry = Gtk::make_managed<Gtk::Entry>();
  status = Gtk::make_managed<Gtk::Label>();
  label->set_mnemonic_widget(*entry);
  entry->set_width_chars(32);
  entry->set_placeholder_text("ID or name, then 1, 2, 3\u2026");
  entry->set_tooltip_text(
      "Type a species ID or a few letters of its name, then an abundance key (a digit, or the "
      "first letter of the choice), and press Enter. Up and Down choose from the list.");
  status->set_xalign(0);
  status->set_line_wrap(true);
  status->set_hexpand(true);
  status->set_selectable(false);
  entry->get_accessible()->set_name("Quick entry");
  status->get_accessible()->set_name("Quick entry status");
  // A screen reader reads the status as the field's description.
  entry->get_accessible()->add_relationship(Atk::RELATION_DESCRIBED_BY, status->get_accessible());
  row->pack_start(*label, false, false);
  row->pack_start(*entry, false, false);
  row->pack_start(*status, true, true);
  row->show_all();
  // Moves the page's existing children down a row, which leaves row 0 free for the field.
  page->insert_row(0);
  page->attach(*row, 0, 0, grid_width(page), 1);

  popover = Gtk::make_managed<Gtk::Popover>(*entry);
  // A modal popover would grab the input; this one leaves the focus and the typing in the entry.
  popover->set_modal(false);
  popover->set_position(Gtk::POS_BOTTOM);
  popover->set_transitions_enabled(false);
  list = Gtk::make_managed<Gtk::ListBox>();
  list->set_selection_mode(Gtk::SELECTION_SINGLE);
  list->set_can_focus(false);
  list->get_accessible()->set_name("Matching species");
  // The rows are made once and reused; show_list fills and hides them. ListBox wraps each label in
  // a ListBoxRow, which is why the code reaches the row through get_parent.
  for (size_t i = 0; i < QuickEntry::LIST_LIMIT; ++i) {
    auto *line = Gtk::make_managed<Gtk::Label>();
    line->set_xalign(0);
    line->set_margin_start(6);
    line->set_margin_end(6);
    list->append(*line);
    line->get_parent()->set_can_focus(false);
    rows.push_back(line);
  }
  list->show_all();
  popover->add(*list);

  // A row position means nothing once the text, and so the list, has changed. The last mark's
  // message is dropped only for non-empty text, so that it survives when commit clears the field.
  entry->signal_changed().connect([this] {
    highlighted = -1;
    if (!entry->get_text().empty()) last_marked.clear();
    refresh();
  });
  // False connects ahead of the entry's own handler, so a key handled here can be stopped before
  // the entry acts on it.
  entry->signal_key_press_event().connect(sigc::mem_fun(*this, &QuickEntryView::on_key_press),
                                          false);
  entry->signal_focus_out_event().connect([this](GdkEventFocus *) {
    popover->hide();
    return false;
  });
  // The survey may have changed while the page was hidden, so the field is evaluated again
  // whenever it is mapped.
  entry->signal_map().connect(sigc::mem_fun(*this, &QuickEntryView::refresh));
  refresh();
}

// A snapshot of what the species list depends on. It holds addresses, not contents: data changed
// in place behind the same pointer does not count as a change.
QuickEntryView::Source QuickEntryView::current_source() const {
  const SurveyState &s = window->survey;
  return {s.region_fish,    s.survey_type, s.subtype_choices,
          s.active_view_id, s.has_fish,    s.has_inverts};
}

void QuickEntryView::take_species() {
  const Source now = current_source();
  // Skips the rebuild while the snapshot is the same. The flag forces the first build, as a
  // default Source could equal that of a survey with nothing chosen yet.
  if (have_species && !(now != source)) return;
  source = now;
  have_species = true;
  const SurveyState &survey = window->survey;
  if (!survey.region_fish || !survey.survey_type) {
    core.set_species({});
    return;
  }
  // The species of the page's own store, built as the page builds it.
  static const ViewRows no_rows;
  static const IdSet no_members;
  const SpeciesViews *views = window->app->species_views;
  const int view = survey.active_view_id;
  // A view id is an index into the view tables; -1 or one past the end falls back to the empty set
  // or rows above.
  const bool known = views && view >= 0 && view < static_cast<int>(views->view_rows.size());
  const std::vector<SpeciesListEntry> entries =
      unlisted
          ? build_unlisted_list(*survey.region_fish, known ? views->view_members[view] : no_members,
                                survey.has_fish, survey.has_inverts)
          : build_listed_list(*survey.region_fish, known ? views->view_rows[view] : no_rows,
                              survey.has_fish, survey.has_inverts);
  core.set_species(quick_species_of(entries, unlisted));
  const AbundanceChoices &choices = *window->app->abundance_choices;
  // Two key sets go in: the survey subtype's own choices, and the shared list, which is passed as
  // having abundance whatever the survey type says.
  core.set_choices(AbundanceKeys(survey.subtype_choices, survey.survey_type->has_abundance),
                   AbundanceKeys(&choices.choices(SHARED_CHOICES_SUBTYPE), true));
}

// Translates the highlighted row into an index into core's species, or -1 if no row is highlighted
// or the list has become shorter.
long QuickEntryView::picked() const {
  if (highlighted < 0 || highlighted >= static_cast<int>(shown.list.size())) return -1;
  return static_cast<long>(shown.list[highlighted].index);
}

void QuickEntryView::refresh() {
  if (!window) return;
  // Comes before evaluate, because the outcome refers to species by their index in the list set
  // here.
  take_species();
  const SurveyState &survey = window->survey;
  // An uploaded survey is reported first, even if it has no type. The outcome is emptied so that
  // no earlier match stays ready to mark.
  if (survey.is_uploaded || !survey.survey_type) {
    shown = {};
    status->set_text(survey.is_uploaded ? UPLOADED_TEXT : NO_TYPE_TEXT);
    popover->hide();
    return;
  }
  const Glib::ustring text = entry->get_text();
  shown = core.evaluate(text, picked());
  // The message of the last mark shows only while the field is empty; any typed text brings back
  // the live status.
  status->set_text(text.empty() && !last_marked.empty() ? last_marked : shown.status);
  show_list();
}

void QuickEntryView::show_list() {
  const auto &species = core.index().species();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto *row = static_cast<Gtk::ListBoxRow *>(rows[i]->get_parent());
    if (i < shown.list.size()) {
      const QuickMatch &m = shown.list[i];
      const Glib::ustring line = quick_list_line(species[m.index], m.name);
      rows[i]->set_text(line);
      row->get_accessible()->set_name(line);
      row->show();
    } else {
      row->hide();
    }
  }
  // Selecting the row here is display only; highlighted remains the value that picked reads.
  if (highlighted >= 0) {
    auto *row = static_cast<Gtk::ListBoxRow *>(rows[highlighted]->get_parent());
    list->select_row(*row);
    // The focus stays in the field: a screen reader hears of the row this way.
    g_signal_emit_by_name(list->get_accessible()->gobj(), "active-descendant-changed",
                          row->get_accessible()->gobj());
  } else {
    list->unselect_all();
  }
  // A list of one that Enter already takes tells nothing the status line does not.
  const bool wanted = !shown.list.empty() && entry->has_focus() &&
                      !(shown.list.size() == 1 && shown.can_mark && highlighted < 0);
  if (wanted && !popover->get_visible()) popover->show();
  if (!wanted && popover->get_visible()) popover->hide();
}

void QuickEntryView::move_highlight(int step) {
  if (shown.list.empty()) return;
  const int last = static_cast<int>(shown.list.size()) - 1;
  // The position -1 means no choice. With three rows the range is -1 to 2: Up from row 0 returns
  // to no choice, and Down on row 2 stays there.
  highlighted = std::clamp(highlighted + step, -1, last);
  const Glib::ustring text = entry->get_text();
  shown = core.evaluate(text, picked());
  status->set_text(shown.status);
  show_list();
}

// Returning true keeps the key from the entry and from the window. Escape works in stages: it
// closes an open list, then clears the text, and with both gone it is passed on.
bool QuickEntryView::on_key_press(GdkEventKey *event) {
  switch (event->keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      move_highlight(1);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      move_highlight(-1);
      return true;
    case GDK_KEY_Escape:
      if (popover->get_visible()) {
        highlighted = -1;
        popover->hide();
        return true;
      }
      if (entry->get_text().empty()) return false;
      entry->set_text("");
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      commit();
      return true;
    default:
      return false;
  }
}

void QuickEntryView::commit() {
  // Evaluates again first, so that Enter acts on the survey as it is now and not on an older
  // outcome.
  refresh();
  if (window->survey.is_uploaded || !window->survey.survey_type) return;
  if (shown.can_mark) {
    const QuickSpecies &species = core.index().species()[shown.species_index];
    const Glib::ustring done = "Marked: " + shown.status;
    // The popup's own path, so every tree, the document and the checks follow.
    window->abundance_target_species = species.id;
    // The call passes only the abundance code, so the target species has to be set before it.
    window->abun_menu(shown.code);
    show_marked_row(species.id);
    // Set before the field is cleared: clearing fires the changed handler, whose refresh then
    // finds empty text and shows this message.
    last_marked = done;
    entry->set_text("");
    entry->grab_focus();
    return;
  }
  // Nothing can be marked yet, but a row is highlighted: its unique text goes into the field with
  // a space after it, ready for the abundance key. The index is read first because set_text resets
  // highlighted.
  const long chosen = picked();
  if (chosen >= 0) {
    entry->set_text(core.index().unique_text(chosen) + " ");
    entry->set_position(-1);
    return;
  }
  entry->error_bell();
}

void QuickEntryView::show_marked_row(int species_id) {
  if (unlisted) return;  // the selected tree shows it, unfolded
  Gtk::TreeView *tree = window->listed_page->species_tree.tree;
  const SpeciesTreeColumns &c = window->species_columns;
  Gtk::TreeModel::Path path;
  // Walks the store until the lambda returns true, which ends the search at the first row with
  // this id. If none matches, path stays empty.
  window->listed_store->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    if ((*it)[c.species_id] != species_id) return false;
    path = window->listed_store->get_path(it);
    return true;
  });
  // The path is valid only for listed_store, so nothing is scrolled while the tree shows another
  // model.
  if (path.empty() || tree->get_model() != window->listed_store) return;
  tree->expand_to_path(path);
  tree->scroll_to_row(path);
}

namespace {

// Context for the C search callback; the tree view owns it and frees it through the destroy
// function given below.
struct TypeAhead {
  Gtk::TreeView *tree;
  PageHost *window;
};

bool row_begins_with(GtkTreeModel *model, GtkTreeIter *row, const SpeciesTreeColumns &c,
                     const char *key) {
  for (int column : {c.common_name_markup.index(), c.scientific_name_markup.index(),
                     c.spanish_name_markup.index()}) {
    gchar *markup = nullptr;
    // Returns a newly allocated string that must be freed, or null for an unset cell, which is
    // then treated as an empty name.
    gtk_tree_model_get(model, row, column, &markup, -1);
    const std::string text = markup ? markup_visible_text(markup) : std::string();
    g_free(markup);
    if (name_begins_with(text, key)) return true;
  }
  return false;
}

// The toolkit's search walks unfolded rows only: a family with a matching
// species unfolds so that the search goes on into it.  False means a match.
gboolean type_ahead_equal(GtkTreeModel *model, gint, const gchar *key, GtkTreeIter *row,
                          gpointer data) {
  const auto *t = static_cast<const TypeAhead *>(data);
  const SpeciesTreeColumns &c = t->window->species_columns;
  int id = -1;
  gtk_tree_model_get(model, row, c.species_id.index(), &id, -1);
  // A species row has an id of 0 or more. The result is negated because the callback reports a
  // match as FALSE.
  if (id >= 0) return !row_begins_with(model, row, c, key);
  GtkTreePath *path = gtk_tree_model_get_path(model, row);
  const bool folded = !gtk_tree_view_row_expanded(t->tree->gobj(), path);
  // An unfolded family needs no help, since the search visits its children by itself.
  if (folded) {
    GtkTreeIter child;
    for (gboolean more = gtk_tree_model_iter_children(model, &child, row); more;
         more = gtk_tree_model_iter_next(model, &child)) {
      if (row_begins_with(model, &child, c, key)) {
        // One matching child is enough to unfold the family; FALSE opens just this level.
        gtk_tree_view_expand_row(t->tree->gobj(), path, FALSE);
        break;
      }
    }
  }
  gtk_tree_path_free(path);
  // A family row is itself no match, so the search moves on, now into the children if they were
  // unfolded.
  return TRUE;
}

}  // namespace

void enable_species_type_ahead(Gtk::TreeView *tree, PageHost *window) {
  auto *data = new TypeAhead{tree, window};
  tree->set_enable_search(true);
  // Names the column GTK searches, though type_ahead_equal ignores the column number and compares
  // all three names.
  tree->set_search_column(window->species_columns.common_name_markup);
  gtk_tree_view_set_search_equal_func(tree->gobj(), type_ahead_equal, data,
                                      [](gpointer p) { delete static_cast<TypeAhead *>(p); });
  // Return in the search box activates the row it found: open the popup there
  // as Return on the tree does.  Double clicks are the mouse's, not this.
  tree->signal_row_activated().connect(
      [tree, window](const Gtk::TreeModel::Path &path, Gtk::TreeViewColumn *) {
        // Gives a copy that has to be freed, or null outside event handling, so the type and time
        // are taken before the free.
        GdkEvent *event = gtk_get_current_event();
        const bool by_key = event && event->type == GDK_KEY_PRESS;
        const guint32 time = event ? gdk_event_get_time(event) : GDK_CURRENT_TIME;
        if (event) gdk_event_free(event);
        if (by_key) window->on_species_activated(tree, tree->get_model(), path, 0, time);
      });
}

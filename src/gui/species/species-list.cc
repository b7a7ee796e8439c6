/*
 * Presents species records as a two-level GtkTreeModel, families with their species beneath them.
 * The list owns the records, while a model holds only an index of the rows it shows, so several
 * trees can show different selections of the same data. Showing a view empties its index and
 * refills it through a rule; a changed abundance is written to the record first and then reported
 * to the watched models that contain the row. Iterators hold positions plus a stamp, which is
 * renewed whenever a model's rows are removed, so older iterators are refused. List and models may
 * end in either order, as each cuts its link to the other.
 */
#include "gui/species/species-list.h"

#include <algorithm>

// The model's columns, in the order the window's column record adds them.
enum ModelColumn {
  // The numbers must match the order of the add() calls in SpeciesTreeColumns: 0 is the ID, 1 to 4
  // the names, 5 the abundance, 6 its label and 7 the listed flag.
  ID_COLUMN,
  FIRST_NAME_COLUMN,  // the NameColumn texts follow in their order
  ABUNDANCE_COLUMN = FIRST_NAME_COLUMN + 4,
  LABEL_COLUMN,
  LISTED_COLUMN,
  COLUMN_COUNT
};

// Returns a reference into the record, or to a static empty string, so the result lasts no longer
// than the record's text. Column 3, for example, reads markup[2].
const std::string &species_model_text(const SpeciesRecord &record, int column) {
  static const std::string none;
  if (column >= FIRST_NAME_COLUMN && column < ABUNDANCE_COLUMN)
    return record.markup[column - FIRST_NAME_COLUMN];
  return column == LABEL_COLUMN ? record.label : none;
}

// GObject allocates this as plain memory and runs no C++ constructors, so the index is a pointer,
// made in species_model_init and deleted in species_model_finalize. `parent` must stay the first
// member for the GObject casts to work.
struct SpeciesModel {
  GObject parent;
  // Not owned. Null before new_view sets it and after the list is destroyed; the model then
  // answers as an empty one.
  SpeciesList *list;
  // Owned. It holds positions into the list's records, and `first` has one entry more than there
  // are families: two families with 2 and 3 species give {0, 2, 5}.
  SpeciesIndex *index;
  // Iterators carry it; every new set of rows takes a new one.
  int stamp;
};

struct SpeciesModelClass {
  GObjectClass parent_class;
};

namespace {

void species_model_tree_init(GtkTreeModelIface *iface);

}  // namespace

G_DEFINE_TYPE_WITH_CODE(SpeciesModel, species_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, species_model_tree_init))

namespace {

// Shared by all models, so that an iterator of one model does not pass for another's. It starts at
// 1 because 0 marks an iterator that has run out.
int next_stamp = 1;

SpeciesModel *model_of(GtkTreeModel *model) {
  return G_TYPE_CHECK_INSTANCE_CAST(model, species_model_get_type(), SpeciesModel);
}

// A row: the family's position in the index, and its species' position
// under it plus one (none on the family's own row).
int family_at(const GtkTreeIter *row) { return GPOINTER_TO_INT(row->user_data); }
int child_at(const GtkTreeIter *row) { return GPOINTER_TO_INT(row->user_data2) - 1; }

// The result is always true, so callers can fill the row and report success in one expression.
bool point(SpeciesModel *m, GtkTreeIter *row, int family, int child) {
  row->stamp = m->stamp;
  row->user_data = GINT_TO_POINTER(family);
  row->user_data2 = GINT_TO_POINTER(child + 1);
  row->user_data3 = nullptr;
  return true;
}

// Only the stamp is compared, not the positions, so code that removes rows has to renew the stamp.
bool valid(SpeciesModel *m, const GtkTreeIter *row) {
  return m->list && row && row->stamp == m->stamp;
}

// The row must have passed valid(). The lookup takes two steps, from the view's index to the
// record: with `first` = {0, 2, 5}, family 1 and child 2 read index.species[4], which is the
// position in records.species.
const SpeciesRecord &record(SpeciesModel *m, const GtkTreeIter *row) {
  const SpeciesRecords &records = m->list->records();
  const SpeciesIndex &index = *m->index;
  const int family = family_at(row), child = child_at(row);
  if (child < 0) return records.families[index.families[family]];
  return records.species[index.species[index.first[family] + child]];
}

// No flags: iterators do not persist across a new set of rows, and the model is not a flat list.
GtkTreeModelFlags get_flags(GtkTreeModel *) { return GtkTreeModelFlags(0); }

gint get_n_columns(GtkTreeModel *) { return COLUMN_COUNT; }

GType get_column_type(GtkTreeModel *, gint column) {
  switch (column) {
    case ID_COLUMN:
    case ABUNDANCE_COLUMN:
      return G_TYPE_INT;
    case LISTED_COLUMN:
      return G_TYPE_BOOLEAN;
    default:
      return column >= 0 && column < COLUMN_COUNT ? G_TYPE_STRING : G_TYPE_INVALID;
  }
}

gboolean get_iter(GtkTreeModel *model, GtkTreeIter *row, GtkTreePath *path) {
  SpeciesModel *m = model_of(model);
  const int depth = gtk_tree_path_get_depth(path);
  const gint *at = gtk_tree_path_get_indices(path);
  // A path has one or two levels: 3:1 is the second species of the fourth family.
  if (!m->list || depth < 1 || depth > 2) return FALSE;
  const SpeciesIndex &index = *m->index;
  if (at[0] < 0 || at[0] >= index.family_count()) return FALSE;
  if (depth == 2 && (at[1] < 0 || at[1] >= index.species_count(at[0]))) return FALSE;
  return point(m, row, at[0], depth == 2 ? at[1] : -1);
}

GtkTreePath *get_path(GtkTreeModel *model, GtkTreeIter *row) {
  SpeciesModel *m = model_of(model);
  g_return_val_if_fail(valid(m, row), nullptr);
  GtkTreePath *path = gtk_tree_path_new_from_indices(family_at(row), -1);
  if (child_at(row) >= 0) gtk_tree_path_append_index(path, child_at(row));
  return path;
}

void get_value(GtkTreeModel *model, GtkTreeIter *row, gint column, GValue *value) {
  SpeciesModel *m = model_of(model);
  // The value gets its type before the row is checked, so a stale row still leaves the caller an
  // initialised value with the type's default.
  g_value_init(value, get_column_type(model, column));
  if (!valid(m, row)) return;
  const SpeciesRecord &r = record(m, row);
  switch (column) {
    case ID_COLUMN:
      g_value_set_int(value, r.id);
      break;
    case ABUNDANCE_COLUMN:
      g_value_set_int(value, r.abundance);
      break;
    case LABEL_COLUMN:
      // Copied, unlike the names below, because an abundance change can replace this string while
      // the row stays shown.
      g_value_set_string(value, r.label.c_str());
      break;
    case LISTED_COLUMN:
      g_value_set_boolean(value, r.listed);
      break;
    default:
      // The names stay as they are while the rows do; a new set of rows
      // comes with a new stamp.
      if (column >= FIRST_NAME_COLUMN && column < ABUNDANCE_COLUMN)
        g_value_set_static_string(value, r.markup[column - FIRST_NAME_COLUMN].c_str());
  }
}

gboolean iter_next(GtkTreeModel *model, GtkTreeIter *row) {
  SpeciesModel *m = model_of(model);
  if (!valid(m, row)) return FALSE;
  const int family = family_at(row), child = child_at(row);
  if (child < 0) {
    if (family + 1 < m->index->family_count()) return point(m, row, family + 1, -1);
  } else if (child + 1 < m->index->species_count(family)) {
    return point(m, row, family, child + 1);
  }
  // Past the last sibling the iterator is made invalid, as the toolkit's interface demands.
  row->stamp = 0;
  return FALSE;
}

gboolean iter_previous(GtkTreeModel *model, GtkTreeIter *row) {
  SpeciesModel *m = model_of(model);
  if (!valid(m, row)) return FALSE;
  const int family = family_at(row), child = child_at(row);
  if (child < 0 ? family > 0 : child > 0) {
    return child < 0 ? point(m, row, family - 1, -1) : point(m, row, family, child - 1);
  }
  row->stamp = 0;
  return FALSE;
}

gboolean iter_nth_child(GtkTreeModel *model, GtkTreeIter *row, GtkTreeIter *parent, gint n) {
  SpeciesModel *m = model_of(model);
  if (!m->list || n < 0) return FALSE;
  // Without a parent, n counts families. The range check comes first, so the row is left untouched
  // when n is too large.
  if (!parent) return n < m->index->family_count() && point(m, row, n, -1);
  if (!valid(m, parent) || child_at(parent) >= 0) return FALSE;
  return n < m->index->species_count(family_at(parent)) && point(m, row, family_at(parent), n);
}

gboolean iter_children(GtkTreeModel *model, GtkTreeIter *row, GtkTreeIter *parent) {
  return iter_nth_child(model, row, parent, 0);
}

gint iter_n_children(GtkTreeModel *model, GtkTreeIter *row) {
  SpeciesModel *m = model_of(model);
  if (!m->list) return 0;
  // A null row asks for the top level, so the answer is the number of families.
  if (!row) return m->index->family_count();
  if (!valid(m, row) || child_at(row) >= 0) return 0;
  return m->index->species_count(family_at(row));
}

gboolean iter_has_child(GtkTreeModel *model, GtkTreeIter *row) {
  return iter_n_children(model, row) > 0;
}

gboolean iter_parent(GtkTreeModel *model, GtkTreeIter *row, GtkTreeIter *child) {
  SpeciesModel *m = model_of(model);
  if (!valid(m, child) || child_at(child) < 0) return FALSE;
  return point(m, row, family_at(child), -1);
}

void species_model_tree_init(GtkTreeModelIface *iface) {
  iface->get_flags = get_flags;
  iface->get_n_columns = get_n_columns;
  iface->get_column_type = get_column_type;
  iface->get_iter = get_iter;
  iface->get_path = get_path;
  iface->get_value = get_value;
  iface->iter_next = iter_next;
  iface->iter_previous = iter_previous;
  iface->iter_children = iter_children;
  iface->iter_has_child = iter_has_child;
  iface->iter_n_children = iter_n_children;
  iface->iter_nth_child = iter_nth_child;
  iface->iter_parent = iter_parent;
}

// Whether anything listens to this signal of the model: a tree that let go of
// it does not, and then no row is reported.
bool watched(SpeciesModel *m, const char *signal) {
  const guint id = g_signal_lookup(signal, GTK_TYPE_TREE_MODEL);
  return g_signal_has_handler_pending(m, id, 0, FALSE);
}

// Rows go and come one family at a time, so that at every signal the model
// holds exactly the rows reported so far.
void remove_rows(SpeciesModel *m) {
  SpeciesIndex &index = *m->index;
  if (watched(m, "row-deleted")) {
    while (index.family_count() > 0) {
      // Families go from the last to the first, so the positions of those remaining do not shift.
      // With `first` = {0, 2, 5}, dropping family 1 leaves {0, 2} and cuts the species to 2.
      index.families.pop_back();
      index.first.pop_back();
      index.species.resize(index.first.back());
      // After the pop, the count equals the position of the family just removed. One signal for
      // the family covers its species too.
      GtkTreePath *path = gtk_tree_path_new_from_indices(index.family_count(), -1);
      gtk_tree_model_row_deleted(GTK_TREE_MODEL(m), path);
      gtk_tree_path_free(path);
    }
  }
  index = SpeciesIndex();
  // Renewed only after the last signal; from here on, iterators taken earlier fail valid().
  m->stamp = next_stamp++;
}

// The model must have been emptied by remove_rows: the watched path appends to the index and takes
// k as the family's position in it.
void add_rows(SpeciesModel *m, SpeciesIndex rows) {
  if (!watched(m, "row-inserted")) {
    *m->index = std::move(rows);
    return;
  }
  GtkTreeModel *model = GTK_TREE_MODEL(m);
  SpeciesIndex &index = *m->index;
  for (int k = 0; k < rows.family_count(); ++k) {
    index.families.push_back(rows.families[k]);
    // The new family starts empty, with its end equal to its start: {0, 2} becomes {0, 2, 2}, and
    // each species added below raises the last entry, up to {0, 2, 5}.
    index.first.push_back(index.first.back());
    GtkTreeIter row;
    point(m, &row, k, -1);
    GtkTreePath *path = gtk_tree_path_new_from_indices(k, -1);
    gtk_tree_model_row_inserted(model, path, &row);
    for (int c = 0; c < rows.species_count(k); ++c) {
      index.species.push_back(rows.species[rows.first[k] + c]);
      ++index.first.back();
      GtkTreeIter child;
      point(m, &child, k, c);
      gtk_tree_path_append_index(path, c);
      gtk_tree_model_row_inserted(model, path, &child);
      gtk_tree_path_up(path);
      // The family changes from childless to having children only with its first species, so this
      // is reported once. The path was moved back up to the family just before.
      if (c == 0) gtk_tree_model_row_has_child_toggled(model, path, &row);
    }
    gtk_tree_path_free(path);
  }
}

}  // namespace

void species_model_init(SpeciesModel *m) {
  m->list = nullptr;
  m->index = new SpeciesIndex();
  m->stamp = next_stamp++;
}

void species_model_finalize(GObject *object) {
  SpeciesModel *m = model_of(GTK_TREE_MODEL(object));
  // Takes the bare pointer out of the list, which would otherwise go on using a freed model. When
  // the list went first, the pointer is null and there is nothing to undo.
  if (m->list) m->list->forget(m);
  delete m->index;
  G_OBJECT_CLASS(species_model_parent_class)->finalize(object);
}

void species_model_class_init(SpeciesModelClass *klass) {
  G_OBJECT_CLASS(klass)->finalize = species_model_finalize;
}

SpeciesList::SpeciesList() {
  all_ = new_view();
  show(all_, nullptr);
}

SpeciesList::~SpeciesList() {
  // Trees may still hold these models, so they are cut loose and left empty. It also matters for
  // all_, released after this body: with a null list its finalizer does not call back into the
  // list being destroyed.
  for (SpeciesModel *view : views_) {
    view->list = nullptr;
    *view->index = SpeciesIndex();
  }
}

Glib::RefPtr<Gtk::TreeModel> SpeciesList::new_view() {
  auto *m = static_cast<SpeciesModel *>(g_object_new(species_model_get_type(), nullptr));
  m->list = this;
  views_.push_back(m);
  // `false` hands the reference from g_object_new to the returned pointer. views_ keeps no
  // reference of its own, so a model lives as long as its users hold it.
  return Glib::wrap(GTK_TREE_MODEL(m), false);
}

void SpeciesList::forget(SpeciesModel *view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void SpeciesList::show(const Glib::RefPtr<Gtk::TreeModel> &view, SpeciesRule *rule) {
  SpeciesModel *m = model_of(view->gobj());
  // A model of another list, or one whose list is gone, is left alone: its index would not fit
  // these records.
  if (m->list != this) return;
  remove_rows(m);
  add_rows(m, select_rows(records_, rule));
}

void SpeciesList::clear() {
  // The views are emptied before the records, since their indexes point into them and a handler of
  // a removal signal may still read the remaining rows.
  for (SpeciesModel *view : views_) remove_rows(view);
  records_.clear();
}

void SpeciesList::replace(const std::vector<SpeciesListEntry> &entries,
                          const SpeciesRecords::Code &code_of,
                          const SpeciesRecords::Label &label_of) {
  clear();
  records_.fill(entries, code_of, label_of);
  show(all_, nullptr);
}

void SpeciesList::set_abundance(int species_id, int code, const std::string &label) {
  // A species can have more than one row, and each is updated before it is reported, so that
  // watchers read the new values.
  for (int s : records_.rows_of(species_id)) {
    SpeciesRecord &r = records_.species[s];
    r.abundance = code;
    r.label = label;
    changed(s);
  }
}

void SpeciesList::set_all_abundances(const SpeciesRecords::Code &code_of,
                                     const SpeciesRecords::Label &label_of) {
  for (size_t s = 0; s < records_.species.size(); ++s) {
    SpeciesRecord &r = records_.species[s];
    const int code = code_of(r.id);
    std::string label = label_of(r.id, code);
    // Unchanged rows send no signal. The label is compared as well, because the same code may come
    // with another text.
    if (code == r.abundance && label == r.label) continue;
    r.abundance = code;
    r.label = std::move(label);
    changed(static_cast<int>(s));
  }
}

void SpeciesList::changed(int species_row) {
  for (SpeciesModel *view : views_) {
    if (!watched(view, "row-changed")) continue;
    const auto [family, child] = view->index->place_of(records_, species_row);
    // A negative family means that this view does not show the row.
    if (family < 0) continue;
    GtkTreeIter row;
    point(view, &row, family, child);
    GtkTreePath *path = gtk_tree_path_new_from_indices(family, child, -1);
    gtk_tree_model_row_changed(GTK_TREE_MODEL(view), path, &row);
    gtk_tree_path_free(path);
  }
}

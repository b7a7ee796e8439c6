#include "gui/base/accessible-names.h"

#include <gtkmm.h>

#include <string>

#include "core/base/i18n.h"

namespace {

struct Named {
  const char *id;
  const char *name;
  const char *labelled_by;  // a label whose text tells what the field holds now, or null
};

const Named FIELDS[] = {
    {"month", "Survey date: month", nullptr},
    {"mday", "Survey date: day", nullptr},
    {"year", "Survey date: year", nullptr},
    {"survey_tree", "Saved surveys", nullptr},
    {"geog_tree", "Geographic zones", nullptr},
    {"species_tree", "Listed species", nullptr},
    {"selected_species_tree", "Unlisted species selected", nullptr},
    {"found_species_tree", "Species found", "found_species_heading"},
    {"conf_listed_tree", "Listed species marked", "conf_listed_species"},
    {"conf_unlisted_tree", "Unlisted species marked", "conf_unlisted_species"},
};

// A caption without its mnemonic and its closing colon: "_Date:" is "Date".
std::string caption_name(GtkWidget *widget) {
  GList *labels = gtk_widget_list_mnemonic_labels(widget);
  std::string text;
  if (labels && GTK_IS_LABEL(labels->data)) text = gtk_label_get_text(GTK_LABEL(labels->data));
  g_list_free(labels);
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  return text;
}

const char *const NAME_KEY = "marola-accessible-name";
const char *const LABEL_KEY = "marola-accessible-label";

void relate(AtkObject *field, AtkObject *label);

void apply_name(GtkWidget *widget, AtkObject *field) {
  const char *name = static_cast<const char *>(g_object_get_data(G_OBJECT(widget), NAME_KEY));
  if (!name) return;
  atk_object_set_name(field, name);
  if (auto *label = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(widget), LABEL_KEY)))
    relate(field, gtk_widget_get_accessible(label));
  g_object_set_data(G_OBJECT(widget), NAME_KEY, nullptr);
}

// A tree's accessible object follows every row it shows, which costs time on
// each search and fold. It is made only when a screen reader (or anyone) asks
// for it, and the tree's name is given to it then.
AtkObject *(*made_accessible)(GtkWidget *) = nullptr;

AtkObject *named_accessible(GtkWidget *widget) {
  AtkObject *field = made_accessible(widget);
  apply_name(widget, field);
  return field;
}

void name_trees_when_asked() {
  auto *trees = static_cast<GtkWidgetClass *>(g_type_class_ref(GTK_TYPE_TREE_VIEW));
  if (trees->get_accessible != named_accessible) {
    made_accessible = trees->get_accessible;
    trees->get_accessible = named_accessible;
  }
}

void relate(AtkObject *field, AtkObject *label) {
  AtkRelationSet *relations = atk_object_ref_relation_set(field);
  atk_relation_set_add_relation_by_type(relations, ATK_RELATION_LABELLED_BY, label);
  g_object_unref(relations);
  relations = atk_object_ref_relation_set(label);
  atk_relation_set_add_relation_by_type(relations, ATK_RELATION_LABEL_FOR, field);
  g_object_unref(relations);
}

// The text a drop-down shows for its choice; empty when none is chosen.
std::string chosen_text(GtkComboBox *box) {
  GtkTreeIter row;
  GtkTreeModel *model = gtk_combo_box_get_model(box);
  if (!model || !gtk_combo_box_get_active_iter(box, &row)) return "";
  int column = gtk_combo_box_get_entry_text_column(box);
  for (int c = 0; column < 0 && c < gtk_tree_model_get_n_columns(model); ++c) {
    if (gtk_tree_model_get_column_type(model, c) == G_TYPE_STRING) column = c;
  }
  if (column < 0) return "";
  gchar *text = nullptr;
  gtk_tree_model_get(model, &row, column, &text, -1);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void find_toggle(GtkWidget *widget, gpointer out) {
  auto **found = static_cast<GtkWidget **>(out);
  if (*found) return;
  if (GTK_IS_TOGGLE_BUTTON(widget)) {
    *found = widget;
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), find_toggle, out);
  }
}

GtkWidget *inner_button(GtkWidget *box) {
  GtkWidget *found = nullptr;
  gtk_container_forall(GTK_CONTAINER(box), find_toggle, &found);
  return found;
}

const char *const CAPTION_KEY = "marola-drop-down-name";

void name_inner_button(GtkComboBox *box, gpointer) {
  GtkWidget *button = inner_button(GTK_WIDGET(box));
  if (!button) return;
  const char *caption =
      static_cast<const char *>(g_object_get_data(G_OBJECT(box), CAPTION_KEY));
  const std::string chosen = chosen_text(box);
  const std::string shown = chosen.empty() ? std::string(_("nothing chosen")) : chosen;
  AtkObject *field = gtk_widget_get_accessible(button);
  gchar *name = caption && *caption ? g_strdup_printf(_("%s: %s"), caption, shown.c_str())
                                    : g_strdup(shown.c_str());
  atk_object_set_name(field, name);
  g_free(name);
}

// The drop-down's focus is on a button inside it: that button is what a
// screen reader announces, so it carries the drop-down's name, its choice
// and its role.
void name_focus_of_drop_down(GtkWidget *box) {
  GtkWidget *button = inner_button(box);
  if (!button) return;
  AtkObject *field = gtk_widget_get_accessible(box);
  // Unnamed, a drop-down answers its choice as its name: no caption then.
  const char *caption = field->name;
  g_object_set_data_full(G_OBJECT(box), CAPTION_KEY, g_strdup(caption ? caption : ""), g_free);
  atk_object_set_role(gtk_widget_get_accessible(button), ATK_ROLE_COMBO_BOX);
  name_inner_button(GTK_COMBO_BOX(box), nullptr);
  g_signal_connect(box, "changed", G_CALLBACK(name_inner_button), nullptr);
}

}  // namespace

void name_fields_for_screen_readers(const Glib::RefPtr<Gtk::Builder> &builder) {
  GtkBuilder *b = builder->gobj();
  GSList *objects = gtk_builder_get_objects(b);
  for (GSList *o = objects; o; o = o->next) {
    if (!GTK_IS_COMBO_BOX(o->data)) continue;
    AtkObject *box = gtk_widget_get_accessible(GTK_WIDGET(o->data));
    const std::string caption = caption_name(GTK_WIDGET(o->data));
    if (!caption.empty()) atk_object_set_name(box, caption.c_str());
  }
  g_slist_free(objects);
  name_trees_when_asked();
  for (const Named &f : FIELDS) {
    GObject *widget = gtk_builder_get_object(b, f.id);
    if (!widget || !GTK_IS_WIDGET(widget)) continue;
    g_object_set_data(widget, NAME_KEY, const_cast<char *>(f.name));
    GObject *label = f.labelled_by ? gtk_builder_get_object(b, f.labelled_by) : nullptr;
    g_object_set_data(widget, LABEL_KEY, label && GTK_IS_WIDGET(label) ? label : nullptr);
    // Drop-downs are cheap to follow and must be named at once: unnamed, they
    // announce a choice that has been cleared.
    if (!GTK_IS_TREE_VIEW(widget))
      apply_name(GTK_WIDGET(widget), gtk_widget_get_accessible(GTK_WIDGET(widget)));
  }
  objects = gtk_builder_get_objects(b);
  for (GSList *o = objects; o; o = o->next) {
    if (GTK_IS_COMBO_BOX(o->data)) name_focus_of_drop_down(GTK_WIDGET(o->data));
    // A text field is announced by its caption, as a drop-down is.
    if (GTK_IS_ENTRY(o->data) && !gtk_widget_get_accessible(GTK_WIDGET(o->data))->name) {
      const std::string caption = caption_name(GTK_WIDGET(o->data));
      if (!caption.empty())
        atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(o->data)), caption.c_str());
    }
    if (GTK_IS_NOTEBOOK(o->data))
      atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(o->data)), _("Survey pages"));
  }
  g_slist_free(objects);
}

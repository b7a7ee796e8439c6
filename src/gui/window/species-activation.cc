// Opening the abundance popup from the species trees.
#include "core/base/debug.h"
#include "core/data/region-fish-info.h"
#include "gui/window/survey-window.h"

// Shared end of the mouse, key and popup-menu handlers. A true result means the event is used up,
// and false leaves it to the tree. An empty path or a missing row gives false.
bool SurveyWindow::on_species_activated(Gtk::TreeView *tree,
                                        const Glib::RefPtr<Gtk::TreeModel> &model,
                                        const Gtk::TreeModel::Path &path, guint button,
                                        guint32 event_time) {
  if (path.empty()) return false;
  const Gtk::TreeModel::iterator it = model->get_iter(path);
  if (!it) return false;
  const int id = (*it)[species_columns.species_id];
  // The name is read from the model only when it will be printed.
  if (debug_level > 29) {
    const Glib::ustring name = (*it)[species_columns.common_name_markup];
    debug_printf(29, "species selected: id %d: %s\n", id, name.c_str());
  }
  // Negative ids are family rows, which have no abundance. A left click folds or unfolds them; the
  // keyboard handlers pass button 0, so their event is used up without a change.
  if (id < 0) {
    if (button == 1) {
      if (tree->row_expanded(path)) {
        tree->collapse_row(path);
      } else {
        tree->expand_row(path, false);
      }
    }
    return true;
  }
  // An uploaded survey can no longer be changed from here: the event is used up, but no popup
  // opens.
  if (survey.is_uploaded) return true;
  // Set before the popup opens, because abun_menu learns from this field which species the chosen
  // code belongs to.
  abundance_target_species = id;
  Gtk::Menu *menu = current_abundance_menu;
  // The fish table is asked only when one is loaded; without it the current menu is kept.
  if (survey.region_fish && survey.region_fish->species_by_id(id).invertebrate_type == 2) {
    menu = abundance_menu(99);
  }
  if (menu) menu->popup(button, event_time);
  return true;
}

namespace {

const char *event_type_text(GdkEventType type) {
  switch (type) {
    case GDK_BUTTON_PRESS:
      return "press";
    case GDK_2BUTTON_PRESS:
      return "2press";
    case GDK_3BUTTON_PRESS:
      return "3press";
    case GDK_BUTTON_RELEASE:
      return "release";
    default:
      return "??";
  }
}

void print_button_event(const GdkEventButton *event) {
  // These odd values stay in the printout when the device reports no axes, which tells that case
  // from a real reading of 0.
  double axis0 = -994242, axis1 = -994242;
  if (event->axes) {
    axis0 = event->axes[0];
    axis1 = event->axes[1];
  }
  std::string source = "src ?";
  const char *device_name = "";
  if (event->device) {
    const GdkInputSource src = gdk_device_get_source(event->device);
    source = src == GDK_SOURCE_MOUSE         ? "mouse"
             : src == GDK_SOURCE_TOUCHSCREEN ? "touchscreen"
                                             : "src " + std::to_string(src);
    device_name = gdk_device_get_name(event->device);
  }
  debug_printf(9,
               "@%u: mw_species_tree button %d %s (type 0x%x), state 0x%x, (%g,%g) (%g,%g) "
               "(%g,%g) (%s: %s)\n",
               event->time, event->button, event_type_text(event->type), event->type, event->state,
               event->x, event->y, event->x_root, event->y_root, axis0, axis1, source.c_str(),
               device_name ? device_name : "");
}

}  // namespace

// Does the tree's own work of taking focus and moving the cursor first, because the true result of
// on_species_activated stops the tree from doing it.
bool SurveyWindow::on_species_button_press(GdkEventButton *event, Gtk::TreeView *tree,
                                           const char *tree_name, bool wide_debug) {
  if (wide_debug && debug_level > 9) print_button_event(event);
  // GTK reports each press of a double click as a plain press too, so skipping the double and
  // triple events loses no click.
  if (event->type != GDK_BUTTON_PRESS || (event->button != 1 && event->button != 3)) {
    return false;
  }
  GdkWindow *bin = tree->get_bin_window() ? tree->get_bin_window()->gobj() : nullptr;
  // The event's coordinates count from its own window, and get_path_at_pos expects those of the
  // bin window, which holds the rows. A click on a column header, for one, belongs to another
  // window.
  if (event->window != bin) {
    printf("hmm, %s click in some other window? %p vs. %p\n", tree_name,
           static_cast<void *>(event->window), static_cast<void *>(bin));
    return false;
  }
  tree->grab_focus();
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  int cell_x, cell_y;
  if (!tree->get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path, column,
                             cell_x, cell_y)) {
    return false;
  }
  // Column 1 is the name column once update_species_columns has run, as the ID column is column 0.
  if (Gtk::TreeViewColumn *name_column = tree->get_column(1)) {
    tree->set_cursor(path, *name_column, false);
  } else {
    tree->set_cursor(path);
  }
  debug_printf(9, "got path: %s\n", path.to_string().c_str());
  return on_species_activated(tree, tree->get_model(), path, event->button, event->time);
}

// Return and Right open the popup for the row under the cursor. Button 0 tells the menu that no
// mouse button started it.
bool SurveyWindow::on_species_key_press(GdkEventKey *event, Gtk::TreeView *tree) {
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_Right) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn *column = nullptr;
    tree->get_cursor(path, column);
    return on_species_activated(tree, tree->get_model(), path, 0, event->time);
  }
  debug_printf(39, "ignoring key %d\n", event->keyval);
  return false;
}

// This signal brings no event, so the time is passed as 0, which GTK takes as the current time.
bool SurveyWindow::on_species_popup_menu(Gtk::TreeView *tree) {
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn *column = nullptr;
  tree->get_cursor(path, column);
  return on_species_activated(tree, tree->get_model(), path, 0, 0);
}

#include "gui/species/tree-scroller.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/treeview.h>

namespace {

const char *const STYLE_CLASS = "marola-species-scroller";

// Installed once per screen.
void add_style() {
  static bool added = false;
  if (added) return;
  added = true;
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      "scrolledwindow.marola-species-scroller scrollbar,"
      "scrolledwindow.marola-species-scroller scrollbar *,"
      "scrolledwindow.marola-species-scroller treeview header button"
      " { transition: none; }");
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void set_resize_mode(Gtk::ScrolledWindow *scroller, GtkResizeMode mode) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_resize_mode(GTK_CONTAINER(scroller->gobj()), mode);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

void keep_changes_inside_scroller(Gtk::TreeView *tree) {
  auto *scroller = dynamic_cast<Gtk::ScrolledWindow *>(tree->get_parent());
  if (scroller == nullptr) return;
  add_style();
  scroller->get_style_context()->add_class(STYLE_CLASS);
  // The scrolled window's own size does not follow its rows, so while it is
  // on screen (and so has a size of its own) a change of rows is laid out
  // from here down; otherwise every key re-lays the window and the notebook
  // repaints the whole page.
  scroller->signal_map().connect([scroller] { set_resize_mode(scroller, GTK_RESIZE_QUEUE); });
  scroller->signal_unmap().connect([scroller] { set_resize_mode(scroller, GTK_RESIZE_PARENT); });
  if (scroller->get_mapped()) set_resize_mode(scroller, GTK_RESIZE_QUEUE);
}

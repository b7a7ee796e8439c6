#pragma once

#include <gtkmm.h>

// Layout lookups.  A missing object, or one of another kind than the code
// needs, means a broken installation, which ends the program with the same
// message for every page (after the toolkit's own warning for a wrong kind).
void report_missing_object(const char *id);

// Asks the builder without creating a C++ wrapper, which would stop a
// derived class from being built for the object afterwards.
inline void require_object(const Glib::RefPtr<Gtk::Builder> &builder, const char *id) {
  if (!gtk_builder_get_object(builder->gobj(), id))
    report_missing_object(id);
}

template <class W>
W *lookup_widget(const Glib::RefPtr<Gtk::Builder> &builder, const char *id) {
  require_object(builder, id);
  W *widget = nullptr;
  builder->get_widget(id, widget);
  if (!widget)
    report_missing_object(id);
  return widget;
}

template <class W>
W *lookup_derived(const Glib::RefPtr<Gtk::Builder> &builder, const char *id) {
  require_object(builder, id);
  W *widget = nullptr;
  builder->get_widget_derived(id, widget);
  if (!widget)
    report_missing_object(id);
  return widget;
}

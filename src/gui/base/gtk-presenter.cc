#include "gui/base/gtk-presenter.h"

#include <gtkmm/messagedialog.h>
#include <pango/pango.h>

#include "gui/base/icons.h"

namespace {

// Pango alone does not know the label's link anchors; they are checked as
// plain spans.
std::string links_as_spans(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 3, "<a ") == 0) {
      size_t end = text.find('>', at);
      if (end == std::string::npos) break;
      out += "<span>";
      at = end + 1;
    } else if (text.compare(at, 4, "</a>") == 0) {
      out += "</span>";
      at += 4;
    } else {
      out += text[at++];
    }
  }
  out.append(text, at, std::string::npos);
  return out;
}

// Broken markup would leave the dialog blank; such a text is shown as written.
bool is_valid_markup(const std::string &text) {
  return pango_parse_markup(links_as_spans(text).c_str(), -1, 0, nullptr, nullptr, nullptr,
                            nullptr);
}

// The window the user is working in, so the dialog sits above it.
Gtk::Window *working_window() {
  Gtk::Window *visible = nullptr;
  for (Gtk::Window *window : Gtk::Window::list_toplevels()) {
    if (!window->get_visible() || window->get_type_hint() != Gdk::WINDOW_TYPE_HINT_NORMAL) continue;
    if (window->is_active()) return window;
    if (!visible) visible = window;
  }
  return visible;
}

}  // namespace

void GtkPresenter::present(const Report &report) {
  Gtk::MessageDialog dialog(report.text, is_valid_markup(report.text),
                            report.fatal ? Gtk::MESSAGE_ERROR : Gtk::MESSAGE_WARNING,
                            report.fatal ? Gtk::BUTTONS_CLOSE : Gtk::BUTTONS_OK, true);
  dialog.set_title(report.title);
  give_app_icons(dialog);
  if (Gtk::Window *parent = working_window()) dialog.set_transient_for(*parent);
  dialog.run();
}

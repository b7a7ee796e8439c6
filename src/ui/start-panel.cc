/*
 * Connects the start page's widgets and puts its buttons in the state they have while no survey is
 * chosen. Each command button leads to the window's not_available_yet with the name of its
 * operation, and the selected path is empty. setup_page must run first, since reset_buttons uses
 * the pointers it stores.
 */
#include "ui/start-panel.h"

#include "ui/survey-window.h"
#include "ui/ui-lookup.h"

StartPanel::StartPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void StartPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *owner) {
  keep_window(owner);
  survey_tree_view = lookup_widget<Gtk::TreeView>(builder, "survey_tree");
  updates_button = lookup_widget<Gtk::Button>(builder, "startp_updates_button");
  new_survey_button = lookup_widget<Gtk::Button>(builder, "startp_new_survey_button");
  upload_all_button = lookup_widget<Gtk::Button>(builder, "startp_upload_all_button");
  edit_view_button = lookup_widget<Gtk::Button>(builder, "startp_edit_view_button");
  mark_button = lookup_widget<Gtk::Button>(builder, "startp_mark_button");
  upload_button = lookup_widget<Gtk::Button>(builder, "startp_upload_button");
  delete_button = lookup_widget<Gtk::Button>(builder, "startp_delete_button");
  connect_pending(updates_button, "check_for_updates");
  connect_pending(new_survey_button, "start_new_survey");
  connect_pending(upload_all_button, "upload_all_ready");
  connect_pending(edit_view_button, "open_selected_survey");
  connect_pending(mark_button, "on_mark_clicked");
  connect_pending(upload_button, "upload_and_report");
  connect_pending(delete_button, "confirm_and_delete");
  reset_buttons();
}

// The handler keeps the bare pointer, not a copy of the text, so operation must live as long as
// the button; the string literals passed by setup_page do.
void StartPanel::connect_pending(Gtk::Button *button, const char *operation) {
  button->signal_clicked().connect([this, operation] { window->not_available_yet(operation); });
}

// Safe to repeat: it sets labels, sensitivity and visibility outright and does not depend on their
// earlier state. The mark button is hidden as well as disabled.
void StartPanel::reset_buttons() {
  edit_view_button->set_label("Edit");
  edit_view_button->set_sensitive(false);
  mark_button->set_label("Mark For Upload");
  mark_button->set_sensitive(false);
  mark_button->hide();
  upload_button->set_sensitive(false);
  delete_button->set_sensitive(false);
}

std::string StartPanel::selected_survey_path() const {
  // The survey list is not filled yet, so no survey can be chosen.
  return std::string();
}

/*
 * Sets up the confirmation page: it keeps the owning window and looks up the bottom-time check
 * button in the builder by name.
 */
#include "species/confirm-panel.h"

#include "ui/ui-lookup.h"

ConfirmPanel::ConfirmPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void ConfirmPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *owner) {
  keep_window(owner);
  confirm_bottom_time = lookup_widget<Gtk::CheckButton>(builder, "confirm_bottom_time");
}

void ConfirmPanel::validate_survey() {}

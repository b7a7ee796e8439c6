/*
 * Looks up the two entry fields in the builder and chains them by the Enter key. setup_page must
 * run before link_to_location_page, which dereferences the entries it stores.
 */
#include "gui/pages/member-panel.h"

#include "gui/base/drop-down-box.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"

MemberPanel::MemberPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void MemberPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  keep_window(owner);
  member_id_entry = lookup_widget<Gtk::Entry>(builder, "member_id");
  last_name_entry = lookup_widget<Gtk::Entry>(builder, "last_name");
}

void MemberPanel::link_to_location_page() {
  member_id_entry->signal_activate().connect([this] { last_name_entry->grab_focus(); });
  last_name_entry->signal_activate().connect([this] {
    // Read when Enter is pressed, not when linked, so the location page may be assigned later.
    SurveyPanel1 *location = window->location_page;
    location->go_to_page_with_focus(location->subregion_box);
  });
}

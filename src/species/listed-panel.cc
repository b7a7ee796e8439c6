/*
 * Builds the listed-species page on its base class and, at setup, keeps the owning window; the
 * builder is not used there.
 */
#include "species/listed-panel.h"

ListedPanel::ListedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void ListedPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &, SurveyWindow *owner) {
  keep_window(owner);
}

void ListedPanel::update_for_subregion(const Glib::ustring &) {}

void ListedPanel::update_instructions(const RegionFishInfo *) {}

void ListedPanel::rebuild_species_lists() {}

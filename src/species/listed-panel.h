#pragma once

#include <glibmm/ustring.h>

#include "ui/survey-page.h"

class RegionFishInfo;

// "Listed Species": the species of the active view, and the rebuild of both
// species stores.
class ListedPanel : public SurveyPage {
public:
  ListedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, SurveyWindow *window) override;
  void update_for_subregion(const Glib::ustring &subregion);
  void update_instructions(const RegionFishInfo *region_fish);
  void rebuild_species_lists();
};

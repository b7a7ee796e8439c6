#pragma once

#include "core/species/species-rules.h"
#include "gui/species/species-tree-view.h"
#include "gui/pages/survey-page.h"

struct ItemVerdict;
struct ValidationValues;

// "Confirmation": the read-only summary that also validates the survey.
class ConfirmPanel : public SurveyPage {
 public:
  // One line of the summary: its caption and its value.
  struct Line {
    Gtk::Label *caption = nullptr;
    Gtk::Label *value = nullptr;
  };

  ConfirmPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) override;
  void validate_survey();
  // Once validate_survey has checked the survey, sets the ready and upload
  // buttons (and is_valid) from the fields as they are now, without
  // redrawing the page: after a refused Mark For Upload the diver fills in
  // what was missing anywhere, and the button follows at once.
  void follow_validity();
  void on_summary_cursor_changed(SpeciesTreeView *view);
  void update_columns();
  // Lets go of both models while the lists are rebuilt; validation shows them again.
  void detach_filters();

  void mark_label(Gtk::Label *label);
  void unmark_label(Gtk::Label *label);

  Gtk::Label *confirm_instructions = nullptr;
  Line member_id, last_name, survey_type, survey_date, dive_start, zone_code;
  Gtk::Label *conf_zone_name = nullptr;
  Line surface_temp, bottom_temp, bottom_time;
  Gtk::CheckButton *confirm_bottom_time = nullptr;
  Line visibility, avg_depth, max_depth, current, habitat, total_species;
  Gtk::Box *conf_listed_box = nullptr;
  Gtk::Label *conf_listed_species = nullptr;
  Gtk::Box *conf_unlisted_box = nullptr;
  Gtk::Label *conf_unlisted_species = nullptr;

  SpeciesTreeView conf_listed_tree;
  Glib::RefPtr<Gtk::TreeModel> listed_filter;
  SpeciesTreeView conf_unlisted_tree;
  Glib::RefPtr<Gtk::TreeModel> unlisted_filter;

 private:
  Line look_up_line(const Glib::RefPtr<Gtk::Builder> &builder, const char *item);
  void prepare_summary(SpeciesTreeView &view, Gtk::TreeView *tree, SpeciesList &list,
                       SpeciesRule *rule);
  MarkedRule listed_marked{true};
  MarkedRule unlisted_marked{false};
  ValidationValues gather_values() const;
  void show_line(const Line &line, const ItemVerdict &verdict);
  void show_summary(int listed, int unlisted);
  // Shows a markup with its red marks in the theme's error colour; the
  // markup as written is kept for marking and unmarking.
  void show_markup(Gtk::Label *label, const Glib::ustring &markup);
  Glib::ustring written_markup(Gtk::Label *label) const;
  std::string error_colour() const;

  std::map<Gtk::Label *, Glib::ustring> written;

  // Set while a summary tree takes the focus: the toolkit then puts the
  // cursor on the first row, which is no request to fold it.
  bool taking_focus = false;
  bool checked = false;  // validate_survey has run
  void set_send_buttons(bool valid);
};

/*
 * Shows the species list of the chosen region and view, and drives the refilling of the lists that
 * the unlisted and confirmation pages share with it through the window. A new subregion refreshes
 * the instructions, the Spanish switch and the view choices, then rebuilds the lists; choosing
 * another view rebuilds them and refreshes the unlisted page. A rebuild first takes the trees off
 * the lists, then fills the lists, then attaches this page's tree again and restores its columns.
 * Name display switches only change columns, here and on the unlisted page.
 */
#include "gui/pages/listed-panel.h"
#include "core/base/i18n.h"

#include <algorithm>

#include "core/base/language.h"
#include "core/base/debug.h"
#include "core/app/my-app.h"
#include "core/data/region-fish-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "gui/pages/confirm-panel.h"
#include "core/species/species-lists.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/page-host.h"
#include "gui/base/ui-lookup.h"

ListedPanel::ListedPanel(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : SurveyPage(cobject, builder) {}

void ListedPanel::setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *owner) {
  keep_window(owner);
  listed_instructions = lookup_widget<Gtk::Label>(builder, "listed_instructions");
  fit_instructions();
  species_view = lookup_derived<DropDownBox>(builder, "species_view");
  name_display_common = lookup_widget<Gtk::RadioButton>(builder, "name_display_common");
  name_display_scientific = lookup_widget<Gtk::RadioButton>(builder, "name_display_scientific");
  name_display_both = lookup_widget<Gtk::RadioButton>(builder, "name_display_both");
  spanish_enable = lookup_widget<Gtk::CheckButton>(builder, "spanish_enable");
  Gtk::TreeView *tree = lookup_widget<Gtk::TreeView>(builder, "species_tree");

  // Set before the handlers are connected, so that setting up the page does not start a column
  // update on pages that may not be ready.
  name_display_both->set_active(true);
  for (Gtk::RadioButton *button :
       {name_display_common, name_display_scientific, name_display_both}) {
    button->signal_toggled().connect(
        sigc::bind(sigc::mem_fun(*this, &ListedPanel::on_name_display_toggled), button));
  }
  spanish_enable->signal_toggled().connect(sigc::mem_fun(*this, &ListedPanel::on_spanish_toggled));

  // Emptied before its signal is connected, for the same reason: no rebuild should start from
  // here.
  species_view->clear(-1);
  species_view->signal_changed().connect(
      sigc::mem_fun(*this, &ListedPanel::on_species_view_changed));

  tree->set_model(window->listed_store);
  species_tree.prepare(window, tree);
  species_tree.show_all_of(window->listed_list);
  species_tree.use_fixed_rows();
  species_tree.connect_popup(window, "species", true);
  enable_species_type_ahead(tree, window);
  quick_entry.attach(this, window, false);

  listed_expand_all_button = lookup_widget<Gtk::Button>(builder, "listed_expand_all_button");
  listed_collapse_all_button = lookup_widget<Gtk::Button>(builder, "listed_collapse_all_button");
  listed_expand_all_button->signal_clicked().connect(
      sigc::mem_fun(*tree, &Gtk::TreeView::expand_all));
  listed_collapse_all_button->signal_clicked().connect(
      sigc::mem_fun(*tree, &Gtk::TreeView::collapse_all));
}

namespace {

// The range codes' texts run to a dozen lines; beyond this the species list
// keeps the room and the texts scroll.
constexpr int MAX_INSTRUCTIONS_HEIGHT = 130;

}  // namespace

// Keeps the instructions as tall as their wrapped text needs, up to the limit, by measuring again
// whenever the scrolled window gets a new size. Without a scrolled window around the label there
// is nothing to adjust.
void ListedPanel::fit_instructions() {
  auto *scroller = dynamic_cast<Gtk::ScrolledWindow *>(
      listed_instructions->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  if (!scroller) return;
  // A scrolled window asks its child's height without a width, which for
  // wrapped text is the height of its narrowest form; ask for the real width.
  scroller->signal_size_allocate().connect([this, scroller](Gtk::Allocation &allocation) {
    int minimum = 0, natural = 0;
    listed_instructions->get_preferred_height_for_width(allocation.get_width(), minimum, natural);
    // A text 90 pixels high gets 90 and no scroll bar; one of 200 gets 130 and scrolls.
    const int wanted = std::min(natural, MAX_INSTRUCTIONS_HEIGHT);
    // Set only on a real change: each new height asks for another layout, which calls this handler
    // again, and the test lets that settle.
    if (scroller->get_min_content_height() != wanted) scroller->set_min_content_height(wanted);
    // A scroll bar that is not needed would still claim its own height.
    const Gtk::PolicyType across = Gtk::POLICY_NEVER;
    // The external policy hides the bar but keeps the content scrollable; "never" would make the
    // window take the height of its whole content.
    const Gtk::PolicyType down =
        natural > MAX_INSTRUCTIONS_HEIGHT ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_EXTERNAL;
    Gtk::PolicyType now_across, now_down;
    scroller->get_policy(now_across, now_down);
    if (now_down != down) scroller->set_policy(across, down);
  });
}

void ListedPanel::on_name_display_toggled(Gtk::RadioButton *button) {
  debug_printf(9, "name display button toggled, state = %d\n", button->get_active() ? 1 : 0);
  // Switching a radio group toggles two buttons, the one let go and the one chosen. Only the
  // chosen one updates the columns, so the work is done once.
  if (!button->get_active()) return;
  update_columns();
  window->unlisted_page->update_columns();
}

// The switch stands on this page but governs the names on both species pages.
void ListedPanel::on_spanish_toggled() {
  update_columns();
  window->unlisted_page->update_columns();
}

namespace {

// N_ only marks the text for translation; update_instructions translates it when it is shown, so
// it follows the language in use then.
const char *const NO_TYPE_TEXT =
    N_("Please select a survey location and type on the Survey Info Part 1 tab.");

const char *const RANGE_CODES =
    N_("\n\nSpecies that are shaded have limited geographic range. Please mark with care. Codes "
       "indicate:\n\n  <b>&#8226;</b>  "
       "<span background=\"#9cf\">NOT-GC: NOT found in the Gulf of California, but may be found "
       "along Central American Coast and/or the oceanic islands\n</span>"
       "  <b>&#8226;</b>  "
       "<span background=\"#c60\">ISL: Limited to one or more of the oceanic islands, incl. "
       "Galapagos, Cocos, and/or Mapelo Islands (either endemic or rare outside of the "
       "range)</span>");

// Not marked for translation, as it is Spanish already and is added below the translated codes.
const char *const RANGE_CODES_SPANISH =
    "\n\n<i>Para cada especies observada, se necesita marcar una sola categor&#237;a de "
    "abundancia. S&#243;lo marque las especies que con seguridad han sido identificadas. Las "
    "especies sombreadas tienen una zona de distribuci&#243;n limitada. Tengan cuidado al "
    "se&#241;alar las especies. Los c&#243;digos significan:\n\n  <b>&#8226;</b>  "
    "<span background=\"#9cf\">NOT-GC: No se encuentra en el Golfo de California, pero se puede "
    "encontrar a lo largo de las costas de Am&#233;rica Central y/o en las islas "
    "oce&#225;nicas.\n</span>"
    "  <b>&#8226;</b>  "
    "<span background=\"#c60\">ISL: Limitado a una o varias islas oce&#225;nicas tales como las "
    "Islas Gal&#225;pagos, del Coco y/o de Mapelo (especies end&#233;micas o que rara vez se "
    "encuentran fuera de su zona de distribuci&#243;n).</span>"
    "</i>\n";

const char *const RARE_SPECIES =
    N_("\n\nSpecies that are shaded in <span background=\"#9cf\">blue</span> are very rare, "
       "often misidentified, and/or difficult to identify. Please select with care.\n");

}  // namespace

// Puts the text together from the region's rarity level: 0 gives the introduction alone, 1 adds
// the note on rare species, and 2 or more adds the range codes, with the Spanish version where it
// applies. Without a survey type only the request to choose one is shown.
void ListedPanel::update_instructions(const RegionFishInfo *region_fish) {
  if (!window->survey.survey_type) {
    listed_instructions->set_markup(_(NO_TYPE_TEXT));
    return;
  }
  Glib::ustring text =
      _("Here you'll find the more common fish species.  If you don't see it here, try the next "
        "tab, Unlisted Species.");
  // A missing region counts as level 0, so region_fish cannot be null inside the branch for levels
  // above 1.
  const int rare = region_fish ? region_fish->max_rare_indicator : 0;
  if (rare > 1) {
    text += _(RANGE_CODES);
    // The Spanish interface says it all in Spanish already.
    if (region_fish->has_spanish_names && interface_language() != "es")
      text += RANGE_CODES_SPANISH;
  } else if (rare == 1) {
    text += _(RARE_SPECIES);
  }
  listed_instructions->set_markup(text);
}

// Brings the page in line with the region held in the window's survey state, which must be up to
// date before the call; the argument is only used in the debug message.
void ListedPanel::update_for_subregion(const Glib::ustring &subregion) {
  const SurveyState &survey = window->survey;
  update_instructions(survey.region_fish);
  const bool spanish = survey.region_fish && survey.region_fish->has_spanish_names;
  spanish_enable->set_visible(spanish);
  // A hidden switch could never turn its column off again.
  if (!spanish) spanish_enable->set_active(false);
  // A Spanish interface shows the region's Spanish names from the start.
  if (spanish && interface_language() == "es") spanish_enable->set_active(true);
  // An empty set of views lets the drop-down be filled with no choices when the subregion has
  // none. It is static so that the reference stays valid.
  static const SubregionViews no_views;
  const SubregionViews &views = survey.subregion_views ? *survey.subregion_views : no_views;
  species_view->fill(views.view_choices.values, views.view_choices.labels, -1, 0);
  species_view->select_id(views.default_view);
  debug_printf(2, "subregion now %s; active view id now %d; about to update for view\n",
               subregion.c_str(), species_view->active_id());
  // Called directly, so the lists are rebuilt even when the selected view id is the same as
  // before. The unlisted page's search is not refreshed here.
  rebuild_species_lists();
}

// Empties and refills both shared lists for the active view. The order matters: trees off, lists
// cleared and filled, model back on, rows expanded, columns restored.
void ListedPanel::rebuild_species_lists() {
  SurveyState &survey = window->survey;
  species_tree.tree->remove_all_columns();
  // No tree watches the lists while they are refilled; the pages re-filter after.
  species_tree.detach();
  window->unlisted_page->detach_filters();
  window->confirm_page->detach_filters();
  window->listed_list.clear();
  window->unlisted_list.clear();
  // Without a type or region both lists stay empty. The tree gets its model back but no columns,
  // and the active view id keeps its old value.
  if (!survey.survey_type || !survey.region_fish) {
    species_tree.tree->set_model(window->listed_store);
    return;
  }
  survey.active_view_id = species_view->active_id();
  debug_printf(0, "Using view id %d; show_fish=%d, show_inverts=%d\n", survey.active_view_id,
               survey.has_fish ? 1 : 0, survey.has_inverts ? 1 : 0);
  static const ViewRows no_rows;
  static const IdSet no_members;
  const SpeciesViews *views = app->species_views;
  const int view = survey.active_view_id;
  // One test guards both lookups below, so view_members must be at least as long as view_rows. An
  // unknown view, such as -1, falls back to empty rows and members.
  const bool known = views && view >= 0 && view < static_cast<int>(views->view_rows.size());
  const ViewRows &rows = known ? views->view_rows[view] : no_rows;
  const IdSet &members = known ? views->view_members[view] : no_members;

  auto unlisted =
      build_unlisted_list(*survey.region_fish, members, survey.has_fish, survey.has_inverts);
  // Only the unlisted species are sorted here; the listed ones keep the order in which
  // build_listed_list returns them.
  sort_unlisted_list(unlisted);
  print_species_list(29, "post-sort, unlisted species_list has:", unlisted);
  window->fill_species_list(window->unlisted_list, unlisted);

  const auto listed =
      build_listed_list(*survey.region_fish, rows, survey.has_fish, survey.has_inverts);
  print_species_list(29, "listed species_list has:", listed);
  window->fill_species_list(window->listed_list, listed);
  species_tree.tree->set_model(window->listed_store);

  // Needs the model set just above, because rows can only be expanded in a tree that shows them.
  expand_marked_families();
  update_columns();
}

// Brings the unlisted page up to date after its list was refilled. It is cleared first when no
// survey type is set, and the search then runs over the new list.
void ListedPanel::refresh_unlisted_page() {
  UnlistedPanel *unlisted = window->unlisted_page;
  if (!window->survey.survey_type) unlisted->clear_for_no_survey_type();
  unlisted->do_search();
  unlisted->refresh_selected_tree();
}

void ListedPanel::on_species_view_changed() {
  rebuild_species_lists();
  refresh_unlisted_page();
}

// Opens the families that hold marked species, so that a rebuilt tree does not hide what the diver
// has entered.
void ListedPanel::expand_marked_families() {
  const SpeciesTreeColumns &c = window->species_columns;
  Gtk::TreeView *tree = species_tree.tree;
  window->listed_store->foreach_iter([&](const Gtk::TreeModel::iterator &it) {
    if ((*it)[c.abundance] > 0) tree->expand_to_path(window->listed_store->get_path(it));
    // Returning true would end the walk at the first row.
    return false;
  });
}

// Switches to a view on request, but only to another one that exists and belongs to the current
// subregion; other requests are ignored. With 5 views, id 4 can pass and id 5 returns early. It
// only moves the drop-down and leaves the rebuilding to on_species_view_changed.
void ListedPanel::select_view(int view_id) {
  const SurveyState &survey = window->survey;
  const SpeciesViews *views = app->species_views;
  if (view_id == survey.active_view_id || view_id < 0 || !views ||
      view_id >= static_cast<int>(views->view_subregions.size())) {
    return;
  }
  if (views->view_subregions[view_id] != survey.subregion_code.raw()) return;
  species_view->select_id(view_id);
}

// Covers this page's tree alone, which is why the name display handlers also call the unlisted
// page's own version.
void ListedPanel::update_columns() {
  debug_printf(9, "Updating columns\n");
  update_species_columns(window, {&species_tree}, _("Number seen (click to change)"));
}

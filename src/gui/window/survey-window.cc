#include "gui/pages/my-dives-view.h"
#include "gui/window/survey-window.h"
#include "core/base/i18n.h"

#include <glibmm/markup.h>

#include <cstdio>

#include "core/base/debug.h"
#include "gui/base/icons.h"
#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/base/version.h"
#include "core/data/abundance-choices.h"
#include "gui/pages/confirm-panel.h"
#include "gui/pages/listed-panel.h"
#include "gui/pages/unlisted-panel.h"
#include "gui/base/accessible-names.h"
#include "gui/base/widget-changes.h"
#include "gui/base/drop-down-box.h"
#include "gui/pages/member-panel.h"
#include "gui/pages/start-panel.h"
#include "core/survey/survey-info-rules.h"
#include "gui/pages/survey-panel1.h"
#include "gui/pages/survey-panel2.h"
#include "gui/base/ui-lookup.h"

namespace {

const char *const LAYOUT_FILE = "resources/survey-ui.glade";

// The message for a layout that cannot be read.  Toolkit texts may quote the
// layout's own tags, so they are escaped to show as written.
std::string layout_failure(const char *kind, const Glib::ustring &text) {
  if (text.empty())
    return format_message(_("Unknown error loading %s"), LAYOUT_FILE);
  return format_message(_("%s loading %s: %s"), kind, LAYOUT_FILE,
                        Glib::Markup::escape_text(text).c_str());
}

Glib::RefPtr<Gtk::Builder> load_layout() {
  auto builder = Gtk::Builder::create();
  // Before the file: the builder translates the layout's texts as it reads them.
  builder->set_translation_domain(GETTEXT_PACKAGE);
  std::string failure;
  try {
    builder->add_from_file(LAYOUT_FILE);
  } catch (const Glib::FileError &e) {
    failure = layout_failure("FileError", e.what());
  } catch (const Glib::MarkupError &e) {
    failure = layout_failure("MarkupError", e.what());
  } catch (const Gtk::BuilderError &e) {
    failure = layout_failure("BuilderError", e.what());
  } catch (const Glib::Exception &e) {
    failure = layout_failure(_("Unexpected error"), e.what());
  } catch (const std::exception &e) {
    failure = layout_failure(_("Unexpected error"), e.what());
  } catch (...) {
    failure = layout_failure("", "");
  }
  if (!failure.empty())
    fatal_error("%s", failure.c_str());
  return builder;
}

} // namespace

SurveyWindow *create_survey_window(MyApp &app) {
  Glib::RefPtr<Gtk::Builder> builder = load_layout();
  SurveyWindow *window = lookup_derived<SurveyWindow>(builder, "survey_window");
  window->setup_window(builder, &app);
  window->hide();
  return window;
}

SurveyWindow::SurveyWindow(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder)
    : PageHost(cobject), layout(builder) {}

// Taking the window apart removes the notebook's pages one by one. For a
// screen reader, the toolkit then reports each removed page's accessible as
// gone and is asked for its name, which it looks up by the page's tab in a
// notebook that no longer holds the page (a Gtk-CRITICAL each). Without
// tabs shown, no tab is looked up.
SurveyWindow::~SurveyWindow() {
  my_dives_view.reset();
  // Its handlers write from the pages, which are about to go.
  recovery.reset();
  // Every page goes with the window, as it always has.
  fill_all_pages();
  taking_down = true;
  if (notebook) notebook->set_show_tabs(false);
  // The widgets go now, while everything their handlers reach still exists:
  // left to the toolkit's window, they would be destroyed after the members,
  // and the notebook reports each removed page into a window already gone.
  if (Gtk::Widget *child = get_child())
    gtk_widget_destroy(child->gobj());
}

void SurveyWindow::setup_window(const Glib::RefPtr<Gtk::Builder> &builder, MyApp *application) {
  app = application;
  base_title = get_title();
  look_up_dialogs(builder);
  if (!build_menus())
    return;
  build_abundance_menus();
  connect_buttons(builder);
  while (notebook->get_n_pages() > 0)
    notebook->remove_page(0);
  attach_pages(builder);
  notebook->signal_switch_page().connect(sigc::mem_fun(*this, &SurveyWindow::on_switch_page));
  signal_map_event().connect(
      [this](GdkEventAny *) {
        // One page at a time, when nothing else waits.
        Glib::signal_idle().connect(sigc::mem_fun(*this, &SurveyWindow::fill_next_page),
                                    Glib::PRIORITY_LOW);
        give_icons();
        return false;
      },
      false);
  notebook->set_current_page(start_page->page_number);
  member_page->link_to_location_page();
  name_fields_for_screen_readers(builder);
  row_theme.follow(this, *listed_page->species_tree.tree);
  row_theme.follow_legend(*listed_page->listed_instructions);
  set_version();
  resize(900, 600);
  record_baselines();
  setup_recovery();
  for (Gtk::Widget *page : std::vector<Gtk::Widget *>{member_page, location_page, conditions_page,
                                                      listed_page, unlisted_page})
    follow_validity_of(*page);
  for (const Glib::RefPtr<Gtk::TreeModel> &store : {listed_store, unlisted_store})
    store->signal_row_changed().connect(
        sigc::hide(sigc::hide(sigc::mem_fun(*this, &SurveyWindow::note_validity_change))));
}

void SurveyWindow::follow_validity_of(Gtk::Widget &widget) {
  connect_to_changes(widget, sigc::mem_fun(*this, &SurveyWindow::note_validity_change));
}

void SurveyWindow::note_validity_change() {
  if (validity_pending || taking_down) return;
  validity_pending = true;
  // Bound to the window, so that a window taken down first is never reached.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &SurveyWindow::check_validity));
}

void SurveyWindow::check_validity() {
  validity_pending = false;
  if (!taking_down) confirm_page->follow_validity();
}

void SurveyWindow::look_up_dialogs(const Glib::RefPtr<Gtk::Builder> &builder) {
  about_dialog.reset(lookup_widget<Gtk::AboutDialog>(builder, "about_dialog"));
  contact_dialog.reset(lookup_widget<Gtk::Dialog>(builder, "contact_dialog"));
  instructions_dialog.reset(lookup_widget<Gtk::Dialog>(builder, "instructions_dialog"));
  instructions_label = lookup_widget<Gtk::Label>(builder, "program_instructions");
  window_box = lookup_widget<Gtk::Box>(builder, "survey_window_box");
}

void SurveyWindow::build_abundance_menus() {
  // Each menu is made when its survey type is first chosen: a table of many
  // types must not cost every window its menus.
  abundance_menus.clear();
  abundance_menus.resize(app->abundance_choices->choices_by_subtype.size());
}

Gtk::Menu *SurveyWindow::abundance_menu(int subtype) {
  const auto &lists = app->abundance_choices->choices_by_subtype;
  if (subtype < 0 || static_cast<size_t>(subtype) >= lists.size() || lists[subtype].empty())
    return nullptr;
  std::unique_ptr<Gtk::Menu> &menu = abundance_menus[subtype];
  if (menu) return menu.get();
  menu = std::make_unique<Gtk::Menu>();
  if (lists[subtype].size() > MAX_MENU_SLOTS)
    std::printf("Abundance codes of survey type %d reach %d; its menu leaves out the gaps\n",
                subtype, static_cast<int>(lists[subtype].size()) - 1);
  for (const auto &choice : menu_choices(lists[subtype])) {
    debug_printf(29, "For %d, adding %d %s\n", subtype, choice.abun, choice.label.c_str());
    auto item = Gtk::make_managed<Gtk::MenuItem>(_(choice.label.c_str()), false);
    menu->append(*item);
    item->signal_activate().connect(
        sigc::bind(sigc::mem_fun(*this, &SurveyWindow::abun_menu), static_cast<int>(choice.abun)));
  }
  menu->show_all();
  return menu.get();
}

void SurveyWindow::connect_buttons(const Glib::RefPtr<Gtk::Builder> &builder) {
  notebook = lookup_widget<Gtk::Notebook>(builder, "notebook");
  save_button = lookup_widget<Gtk::Button>(builder, "save_button");
  ready_button = lookup_widget<Gtk::Button>(builder, "ready_button");
  upload_button = lookup_widget<Gtk::Button>(builder, "upload_button");
  back_button = lookup_widget<Gtk::Button>(builder, "back_button");
  next_button = lookup_widget<Gtk::Button>(builder, "next_button");
  save_button->signal_clicked().connect([this] { on_save_for_later("save_button"); });
  ready_button->signal_clicked().connect([this] { on_save_for_upload("ready_button"); });
  upload_button->signal_clicked().connect(sigc::mem_fun(*this, &SurveyWindow::on_upload_clicked));
  back_button->signal_clicked().connect(sigc::mem_fun(*this, &SurveyWindow::on_back_clicked));
  next_button->signal_clicked().connect(sigc::mem_fun(*this, &SurveyWindow::on_next_clicked));
  for (Gtk::Button *button : {save_button, ready_button, upload_button, back_button})
    button->set_sensitive(false);
  next_button->set_sensitive(true);
}

template <class Page>
void SurveyWindow::attach_page(const Glib::RefPtr<Gtk::Builder> &builder, Page *&page,
                               const char *id, const char *title) {
  page = lookup_derived<Page>(builder, id);
  add_page(page, builder, title);
}

void SurveyWindow::add_page(SurveyPage *page, const Glib::RefPtr<Gtk::Builder> &builder,
                            const char *title) {
  page->setup_page(builder, this);
  if (Gtk::Container *parent = page->get_parent())
    parent->remove(*page);
  auto scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->show();
  page->page_number = notebook->append_page(*scroller, title, false);
  // The notebook measures every page it holds before the window can show;
  // a page other than the first joins its tab when it is first shown, or
  // once the window is on screen, so the window shows in the time of one page.
  unfilled_pages.emplace_back(scroller, page);
  if (page->page_number == 0)
    fill_page(0);
}

void SurveyWindow::fill_page(int number) {
  if (number < 0 || number >= static_cast<int>(unfilled_pages.size()))
    return;
  auto &[scroller, page] = unfilled_pages[number];
  // A window taken down switches pages as it removes them.
  if (!page || taking_down) return;
  scroller->add(*page);
  page = nullptr;
}

bool SurveyWindow::fill_next_page() {
  for (size_t number = 0; number < unfilled_pages.size(); ++number) {
    if (unfilled_pages[number].second) {
      fill_page(static_cast<int>(number));
      return true;
    }
  }
  return false;
}

void SurveyWindow::attach_pages(const Glib::RefPtr<Gtk::Builder> &builder) {
  attach_page(builder, start_page, "start_panel", _("Start/Open Survey"));
  attach_page(builder, member_page, "member_panel", _("Member Info"));
  attach_page(builder, location_page, "survey_panel1", _("Survey Info Part 1"));
  attach_page(builder, conditions_page, "survey_panel2", _("Survey Info Part 2"));
  attach_page(builder, listed_page, "listed_panel", _("Listed Species"));
  attach_page(builder, unlisted_page, "unlisted_panel", _("Unlisted Species"));
  attach_page(builder, confirm_page, "confirm_panel", _("Confirmation"));
}

// Once the window is on screen: reading the icons and handing the largest
// to the window manager would otherwise keep it from showing.
void SurveyWindow::give_icons() {
  if (!get_icon_list().empty()) return;
  for (Gtk::Window *window : std::vector<Gtk::Window *>{this, contact_dialog.get(),
                                                        instructions_dialog.get(),
                                                        about_dialog.get()})
    give_app_icons(*window);
}

void SurveyWindow::set_version() {
  about_dialog->set_version(
      Glib::ustring::compose(_("Version %1\nBuilt %2"), PROGRAM_VERSION, BUILD_STAMP));
}

void SurveyWindow::record_baselines() {
  // An untouched window needs no save prompt.
  std::string error_text;
  build_survey_xml(error_text, false);
  survey.saved_text_no_member = survey.document_text;
  survey.saved_text = survey.document_text;
}

int SurveyWindow::current_page() const { return notebook->get_current_page(); }

int SurveyWindow::page_count() const { return notebook->get_n_pages(); }

void SurveyWindow::go_to_page(int number) { notebook->set_current_page(number); }

void SurveyWindow::on_switch_page(Gtk::Widget *, guint number) {
  if (taking_down) return;
  int page = static_cast<int>(number);
  fill_page(page);
  if (page == confirm_page->page_number)
    confirm_page->validate_survey();
  back_button->set_sensitive(page != 0);
  next_button->set_sensitive(page < page_count() - 1);
}

void SurveyWindow::on_back_clicked() { notebook->prev_page(); }

void SurveyWindow::on_next_clicked() {
  if (current_page() != start_page->page_number) {
    notebook->next_page();
    return;
  }
  std::string path = start_page->selected_survey_path();
  if (path.empty())
    notebook->next_page();
  else
    start_page->open_selected_survey();
}

void SurveyWindow::update_title() {
  const SurveyPanel1 &place = *location_page;
  Glib::ustring dive_start = place.dive_start_box->active_label();
  set_title(survey_title(place.year_box->active_id(), place.month_box->active_id(),
                         place.mday_box->active_id(), dive_start, place.zone_name, base_title));
}

void SurveyWindow::set_read_only() {
  survey.is_uploaded = true;
  for (Gtk::Button *button : {save_button, upload_button, ready_button})
    button->set_sensitive(false);
  member_page->member_id_entry->set_sensitive(false);
  member_page->last_name_entry->set_sensitive(false);
  location_page->lock();
  conditions_page->lock();
  confirm_page->confirm_bottom_time->set_sensitive(false);
}

void SurveyWindow::not_available_yet(const char *operation) {
  debug_printf(0, "%s is not available in this version yet\n", operation);
}

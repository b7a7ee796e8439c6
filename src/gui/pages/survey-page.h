#pragma once

#include <gtkmm.h>

class MyApp;
class PageHost;

// Common ground of the seven notebook pages: each is a grid from the layout
// file that finds its own widgets once the window asks it to.
class SurveyPage : public Gtk::Grid {
public:
  SurveyPage(BaseObjectType *cobject, const Glib::RefPtr<Gtk::Builder> &builder);

  virtual void setup_page(const Glib::RefPtr<Gtk::Builder> &builder, PageHost *window) = 0;

  MyApp *app = nullptr;
  PageHost *window = nullptr;
  int page_number = -1;

protected:
  // Keeps the back references; every setup_page starts with it.
  void keep_window(PageHost *owner);
};

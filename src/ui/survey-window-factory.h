#pragma once

#include <gtkmm/window.h>

class MyApp;

// The program's document window for `app`, hidden; the caller owns it.
Gtk::Window *create_survey_window(MyApp &app);

#pragma once

#include <gtkmm.h>

class MyApp;

// The open and delete dialogs' preview: the chosen file's description in
// `label`, which stays hidden for anything that is not a readable survey.
void show_survey_preview(MyApp &app, Gtk::FileChooser &chooser, Gtk::Label &label);

#pragma once

#include <gdkmm/pixbuf.h>
#include <glibmm/refptr.h>

#include <vector>

namespace Gtk {
class Window;
}

// The program's icons, smallest first; every window and dialog uses them.
extern std::vector<Glib::RefPtr<Gdk::Pixbuf>> app_icons;

// Loads "resources/MAROLA-logo-%d.png" in sizes 16 to 256, once per process.
// A missing or unreadable file leaves its size out of the list.
void load_app_icons();

// Gives the window the program's icons, loading them first if none are yet:
// the main window shows before they are read.
void give_app_icons(Gtk::Window &window);

#pragma once

#include <gdkmm/pixbuf.h>
#include <glibmm/refptr.h>

#include <vector>

// The program's icons, smallest first; every window and dialog uses them.
extern std::vector<Glib::RefPtr<Gdk::Pixbuf>> app_icons;

// Loads "resources/MAROLA-logo-%d.png" in sizes 16 to 256, once per process.
// A missing or unreadable file leaves its size out of the list.
void load_app_icons();

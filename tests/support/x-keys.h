#pragma once

// Real key presses through the X server (its XTEST extension), the way a
// keyboard makes them: they reach whichever window has the X input focus,
// pass the toolkit's own key handling, input methods and bindings.
#include <gtkmm.h>

#include <string>

namespace xkeys {

// Gives the window the X input focus and waits until the toolkit sees it.
bool focus_window(Gtk::Window &window);
// Presses and releases one key (a GDK key value), with Shift, Control or
// Alt held when asked.  A key value the keyboard lacks is put on a spare key.
void tap(guint keyval, GdkModifierType modifiers = GdkModifierType(0));
// Types every character of the UTF-8 text, upper case with Shift.
void type(const std::string &text);
// The number of key taps since the process started (for the test's report).
int taps();
// Runs the main loop until the events of the keys sent so far are handled.
void settle();

}  // namespace xkeys

// Gives `window` the keyboard focus and presses and releases the key
// `keysym` through the X server's XTEST extension, as a keyboard would.
// There is no window manager on the test display to hand out the focus, so
// it is set directly. False when the server refused the key.
bool press_key_through_x(GdkWindow *window, unsigned long keysym);

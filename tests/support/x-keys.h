#pragma once

#include <gdk/gdk.h>

// Gives `window` the keyboard focus and presses and releases the key
// `keysym` through the X server's XTEST extension, as a keyboard would.
// There is no window manager on the test display to hand out the focus, so
// it is set directly. False when the server refused the key.
bool press_key_through_x(GdkWindow *window, unsigned long keysym);

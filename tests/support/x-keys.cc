#include "x-keys.h"

// Kept apart from the test headers: Xlib defines macros (None, Bool) that
// clash with GoogleTest's names.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

bool press_key_through_x(GdkWindow *window, unsigned long keysym) {
  Display *display = GDK_WINDOW_XDISPLAY(window);
  XSetInputFocus(display, GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display, keysym);
  const bool pressed = XTestFakeKeyEvent(display, code, True, CurrentTime) &&
                       XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
  return pressed;
}

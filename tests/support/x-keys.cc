#include "x-keys.h"

// Kept apart from the test headers: Xlib defines macros (None, Bool) that
// clash with GoogleTest's names.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

bool press_key_through_x(GdkWindow *window, unsigned long keysym) {
  GdkDisplay *gdk_display = gdk_window_get_display(window);
  Display *display = GDK_WINDOW_XDISPLAY(window);
  gdk_x11_display_error_trap_push(gdk_display);
  XSetInputFocus(display, GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display, keysym);
  const bool pressed = XTestFakeKeyEvent(display, code, True, CurrentTime) &&
                       XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  const bool refused = gdk_x11_display_error_trap_pop(gdk_display) != 0;
  return pressed && !refused;
}

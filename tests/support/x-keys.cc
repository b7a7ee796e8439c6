/*
 * Presses keys through the X server's XTest extension, so they reach the toolkit as keyboard
 * events do. A key value is turned into a key code plus modifiers, borrowing an unused key code
 * when the keyboard map offers none, and the main loop then runs so that GTK can handle the event.
 * Keys go to whatever holds the X input focus, so focus_window comes before tap and type.
 * press_key_through_x sets the focus itself and leaves running the main loop to its caller.
 */
#include "x-keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <map>

namespace xkeys {
namespace {

int tap_count = 0;

Display *x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Events from the X server arrive with a delay, so one drained queue proves little; each round
// drains it and then sleeps 2 ms.
void pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
}

// GDK keeps its own copy of the keyboard map, which follows a change only after its events have
// been handled.
bool toolkit_knows(guint keyval, KeyCode code) {
  GdkKeymapKey *keys = nullptr;
  gint n = 0;
  bool found = false;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        keyval, &keys, &n)) {
    for (gint i = 0; i < n; ++i) found = found || keys[i].keycode == code;
  }
  g_free(keys);
  return found;
}

// A key code without symbols, given the key value the keyboard lacks.
KeyCode spare_key_for(guint keyval) {
  // Remembers each borrowed key code, so a repeated character reuses its key and two characters
  // never share one.
  static std::map<guint, KeyCode> given;
  if (auto it = given.find(keyval); it != given.end()) return it->second;
  Display *d = x_display();
  int low = 0, high = 0, per = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym *map = XGetKeyboardMapping(d, low, high - low + 1, &per);
  KeyCode spare = 0;
  for (int code = high; code >= low && !spare; --code) {
    bool empty = true;
    // Each key code owns `per` consecutive entries: with low 8 and per 7, code 10 owns entries 14
    // to 20. It is spare only if all are NoSymbol.
    for (int i = 0; i < per; ++i) empty = empty && map[(code - low) * per + i] == NoSymbol;
    bool taken = false;
    for (const auto &entry : given) taken = taken || entry.second == code;
    if (empty && !taken) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  if (!spare) return 0;
  // The same symbol with and without Shift, so a held Shift does not change it.
  KeySym syms[2] = {keyval, keyval};
  XChangeKeyboardMapping(d, spare, 2, syms, 1);
  XSync(d, False);
  // A key sent before GDK has the new mapping would be translated by the old one.
  for (int i = 0; i < 500 && !toolkit_knows(keyval, spare); ++i) pump(1);
  given[keyval] = spare;
  return spare;
}

void send(KeyCode code, bool press) {
  XTestFakeKeyEvent(x_display(), code, press ? True : False, CurrentTime);
}

}  // namespace

bool focus_window(Gtk::Window &window) {
  window.present();
  XSetInputFocus(x_display(), GDK_WINDOW_XID(window.get_window()->gobj()), RevertToParent,
                 CurrentTime);
  XSync(x_display(), False);
  // The focus change reaches GTK as an event, so the loop must run before has_toplevel_focus can
  // turn true.
  for (int i = 0; i < 1000 && !window.has_toplevel_focus(); ++i) pump(1);
  return window.has_toplevel_focus();
}

void tap(guint keyval, GdkModifierType modifiers) {
  Display *d = x_display();
  KeyCode code = XKeysymToKeycode(d, keyval);
  bool shift = (modifiers & GDK_SHIFT_MASK) != 0;
  // "A" shares its key with "a" on a common layout: level 0 gives "a" and level 1 gives "A", so
  // Shift is added. A symbol on neither level gets a spare key.
  if (code && XkbKeycodeToKeysym(d, code, 0, 0) != keyval) {
    if (XkbKeycodeToKeysym(d, code, 0, 1) == keyval) {
      shift = true;
    } else {
      code = 0;
    }
  }
  if (!code) code = spare_key_for(keyval);
  // With no spare key left nothing is sent, and taps() does not count it.
  if (!code) return;
  const KeyCode shift_key = XKeysymToKeycode(d, XK_Shift_L);
  const KeyCode control_key = XKeysymToKeycode(d, XK_Control_L);
  const KeyCode alt_key = XKeysymToKeycode(d, XK_Alt_L);
  const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
  const bool alt = (modifiers & GDK_MOD1_MASK) != 0;
  // Modifiers go down before the key and come up after it, in reverse order, so none stays held
  // for the next tap.
  if (alt) send(alt_key, true);
  if (control) send(control_key, true);
  if (shift) send(shift_key, true);
  send(code, true);
  send(code, false);
  if (shift) send(shift_key, false);
  if (control) send(control_key, false);
  if (alt) send(alt_key, false);
  XSync(d, False);
  ++tap_count;
  settle();
}

void type(const std::string &text) {
  // Steps by whole UTF-8 characters, so the text must be valid UTF-8.
  for (const gchar *p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    tap(gdk_unicode_to_keyval(g_utf8_get_char(p)));
  }
}

int taps() { return tap_count; }

void settle() {
  XSync(x_display(), False);
  pump(3);
}

}  // namespace xkeys

bool press_key_through_x(GdkWindow *window, unsigned long keysym) {
  GdkDisplay *gdk_display = gdk_window_get_display(window);
  Display *display = GDK_WINDOW_XDISPLAY(window);
  // Focusing a window that is not viewable raises an X error, which would normally end the
  // program; the trap turns it into a false result.
  gdk_x11_display_error_trap_push(gdk_display);
  XSetInputFocus(display, GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display, keysym);
  const bool pressed = XTestFakeKeyEvent(display, code, True, CurrentTime) &&
                       XTestFakeKeyEvent(display, code, False, CurrentTime);
  // Errors arrive asynchronously, so the server must answer before the trap is popped.
  XSync(display, False);
  const bool refused = gdk_x11_display_error_trap_pop(gdk_display) != 0;
  return pressed && !refused;
}

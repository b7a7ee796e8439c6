#pragma once

// Drops the XDG folder variables that hold a relative path, and the relative
// entries of the XDG folder lists, before GLib first reads them: such a
// value is invalid and is to be ignored, and taken as it is it would put
// the diver's files below whatever folder the program was started in. One
// line on standard error names each variable dropped. Call at the very start of a
// program, before anything asks GLib for a user folder.
void ignore_relative_xdg_folders();

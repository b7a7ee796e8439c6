#pragma once

// The program's own options, read before the toolkit opens a display or
// the data set is loaded: --help and --version print and end the program,
// an option nobody knows is an error. The toolkit's options (--display and
// the like) are taken as the toolkit takes them.
//
// Returns -1 when the program should go on, otherwise its exit status.
int take_command_line(int &argc, char **&argv);

// The text that --help shows below the options.
const char *command_line_description();

#pragma once

#include <string>
#include <vector>

// Parses a subcommand's options with Glib::OptionContext ("--help" prints the
// help and exits) and returns the remaining positional arguments. On a bad
// option or a wrong number of arguments it prints why and sets `status` to 2.
std::vector<std::string> parse_command_line(int argc, char **argv, const char *parameters,
                                            const char *summary, const char *description,
                                            std::size_t wanted, int &status);

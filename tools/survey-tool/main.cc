/*
 * Runs a command-line tool whose commands add themselves to one shared table through static
 * RegisterToolCommands objects, before main starts. main looks up its first argument there and
 * returns the matching function's result as the exit status; a missing or unknown name prints the
 * usage to standard error and gives 2.
 */
#include <giomm/init.h>
#include <glibmm/init.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/xdg-folders.h"
#include "survey-tool/command.h"

std::vector<ToolCommand> &tool_commands() {
  // Built on first use, so registrations made during static initialisation find a constructed
  // vector whatever order the source files initialise in.
  static std::vector<ToolCommand> commands;
  return commands;
}

RegisterToolCommands::RegisterToolCommands(std::initializer_list<ToolCommand> commands) {
  for (const ToolCommand &command : commands) tool_commands().push_back(command);
}

namespace {

void print_usage(std::FILE *out) {
  std::fprintf(out,
               "Usage: marola-survey-tool COMMAND [OPTION...] [ARGUMENT...]\n\n"
               "Checks and shows MAROLA Survey data sets and survey files.\n\n"
               "Commands:\n");
  for (const ToolCommand &command : tool_commands())
    std::fprintf(out, "  %-14s %s\n", command.name, command.summary);
  std::fprintf(out, "\nRun \"marola-survey-tool COMMAND --help\" for a command's options.\n");
}

}  // namespace

int main(int argc, char **argv) {
  ignore_relative_xdg_folders();
  // Text maps are ordered by the locale's collation, as in the program.
  std::setlocale(LC_ALL, "");
  Glib::init();
  Gio::init();
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    print_usage(stdout);
    return 0;
  }
  // The command sees its own name as argv[0] and its arguments from argv[1] on.
  for (const ToolCommand &command : tool_commands())
    if (name == command.name) return command.run(argc - 1, argv + 1);
  std::fprintf(stderr, "marola-survey-tool: unknown command \"%s\"\n\n", name.c_str());
  print_usage(stderr);
  return 2;
}

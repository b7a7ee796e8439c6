#pragma once

#include <initializer_list>
#include <vector>

// One subcommand of marola-survey-tool. `run` gets the arguments from the
// subcommand's name on (argv[0] is the name) and returns the exit status.
struct ToolCommand {
  const char *name;
  const char *summary;
  int (*run)(int argc, char **argv);
};

// Every subcommand, in the order the files registered them.
std::vector<ToolCommand> &tool_commands();

// A file of subcommands registers them with one static object of this type.
struct RegisterToolCommands {
  RegisterToolCommands(std::initializer_list<ToolCommand> commands);
};

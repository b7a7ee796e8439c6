/*
 * Parses the command line of subcommands that have no options of their own: Glib handles --help
 * and rejects unknown options, and what is left is counted and returned. Callers must test status
 * first, because the list comes back filled even when the count is wrong.
 */
#include "survey-tool/options.h"

#include <glibmm/miscutils.h>
#include <glibmm/optioncontext.h>
#include <glibmm/optiongroup.h>

#include <cstdio>

std::vector<std::string> parse_command_line(int argc, char **argv, const char *parameters,
                                            const char *summary, const char *description,
                                            std::size_t wanted, int &status) {
  status = 0;
  std::string usage_name = std::string("marola-survey-tool ") + argv[0];
  Glib::OptionContext context(parameters);
  context.set_summary(summary);
  if (description) context.set_description(description);
  Glib::OptionGroup group("main", "");
  context.set_main_group(group);
  Glib::set_prgname(usage_name);
  std::vector<std::string> arguments;
  try {
    context.parse(argc, argv);
  } catch (const Glib::Error &e) {
    std::fprintf(stderr, "%s: %s\n", usage_name.c_str(), e.what().c_str());
    status = 2;
    return arguments;
  }
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  // The count must match exactly: with wanted 1, "a b" leaves two arguments and sets status to 2.
  if (arguments.size() != wanted) {
    std::fprintf(stderr, "Usage: %s %s\n(\"%s --help\" tells more)\n", usage_name.c_str(),
                 parameters, usage_name.c_str());
    status = 2;
  }
  return arguments;
}

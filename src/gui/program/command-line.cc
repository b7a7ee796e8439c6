/*
 * Parses the program's arguments with GLib's option parser and turns the outcome into an exit
 * status or a go-ahead. One option context combines the version switch, the toolkit's option group
 * and the long help text; it is parsed once, and the result decides whether to report an error,
 * print the version or let the caller continue. The texts are translated when the functions run,
 * so the language has to be set up before they are called.
 */
#include "gui/program/command-line.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "core/base/i18n.h"
#include "core/base/version.h"

const char *command_line_description() {
  return _("Debug option:\n"
         "  -dN                      Print debug lines up to level N: 1 shows the folders\n"
         "                           and the server exchanges, 3 the loading of saved\n"
         "                           surveys, 10 and more every widget event; -d-2 silences\n"
         "                           even the data-set warnings. Only as the first argument,\n"
         "                           without a blank, for example -d1.\n"
         "\n"
         "Environment:\n"
         "  MAROLA_UPLOAD_URL          where surveys are posted\n"
         "  MAROLA_VERSION_URL         the update check; \"windows\" or \"data-files\" is "
         "appended\n"
         "  MAROLA_DATA_ENTRY_PAGE_URL the online page the upload report links to\n"
         "  MAROLA_SUPPORT_EMAIL       named when a data update cannot be installed\n"
         "  MAROLA_CONTACT_EMAIL       named when a survey file is too old to open\n"
         "  MAROLA_HTTP_TIMEOUT        seconds the server may take to answer (1 to 3600; 30)\n"
         "  MAROLA_AUTOSAVE            off (or no, false, 0): no recovery copies of unsaved\n"
         "                             changes, and none offered at start-up\n"
         "  HOME, XDG_CONFIG_HOME      where surveys and a downloaded data set are kept\n"
         "\n"
         "The program reads resources/ and data-files/ from its working directory.\n");
}

int take_command_line(int &argc, char **&argv) {
  gboolean version = FALSE;
  GOptionEntry entries[] = {{"version", 0, 0, G_OPTION_ARG_NONE, &version,
                             _("Print the program's version and exit"), nullptr},
                            {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  GOptionContext *context = g_option_context_new(nullptr);
  g_option_context_set_summary(context, _("Enter fish surveys offline and upload them later."));
  g_option_context_set_description(context, command_line_description());
  g_option_context_add_main_entries(context, entries, nullptr);
  // The toolkit's own options, without opening the display yet.
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  GError *error = nullptr;
  // Recognised options are removed from argc and argv, so the caller passes on only what is left.
  // For --help the parser prints the text and ends the process itself, so this call does not
  // return then.
  const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
  g_option_context_free(context);
  // GLib fills `error` only when parsing fails, so it is read and freed in this branch alone.
  if (!parsed) {
    std::fprintf(stderr, _("%s: %s\nTry \"%s --help\" for the options.\n"), g_get_prgname(),
                 error->message, g_get_prgname());
    g_error_free(error);
    return 1;
  }
  if (version) {
    std::printf("MAROLA Survey %s (built %s)\n", PROGRAM_VERSION, BUILD_STAMP);
    return 0;
  }
  // Negative because 0 and above are exit statuses: main ends on any value >= 0.
  return -1;
}

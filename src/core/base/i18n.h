#pragma once

// Texts a user sees go through the program's catalogue: _("text") for a
// text, N_("text") for a table of texts translated where they are shown, and
// P_("one", "many", n) where a count is part of the sentence.  Texts on disk
// or on the wire (file and folder names, XML, headers, export headings)
// never do.
#ifndef GETTEXT_PACKAGE
#define GETTEXT_PACKAGE "marola-survey"
#endif
#include <glib/gi18n-lib.h>

#define P_(singular, plural, n) g_dngettext(GETTEXT_PACKAGE, (singular), (plural), (n))

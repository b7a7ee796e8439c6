/*
 * Ends the program with a translated message naming the layout object.
 */
#include "gui/base/ui-lookup.h"
#include "core/base/i18n.h"

#include "core/base/report.h"

void report_missing_object(const char *id) { fatal_error(_("Failed to find %s in UI"), id); }

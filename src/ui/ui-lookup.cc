/*
 * Ends the program with one shared message when a layout lookup fails.
 */
#include "ui/ui-lookup.h"

#include "app/report.h"

void report_missing_object(const char *id) { fatal_error("Failed to find %s in UI", id); }

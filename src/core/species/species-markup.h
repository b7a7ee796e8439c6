#pragma once

#include <glibmm/ustring.h>

// Texts shown in the species trees: the four name columns of one row.
struct RowMarkup {
  Glib::ustring common_name;
  Glib::ustring scientific_name;
  Glib::ustring both_names;
  Glib::ustring spanish_name;
};

// Writes every "&" as its markup entity and leaves everything else alone, so
// names keep any markup they were given on purpose.
Glib::ustring escape_ampersands(const Glib::ustring &text);

// The name followed by the second name in italics, or whichever of the two
// is there when they are not both worth showing.
Glib::ustring combined_name(const Glib::ustring &name, const Glib::ustring &second_name);

// Family rows are bold blue; shading 1 and 2+ are the two range colours.
void row_shading_tags(int species_id, int shading, const char *&opening, const char *&closing);

RowMarkup compose_row_markup(int species_id, const Glib::ustring &name,
                             const Glib::ustring &second_name, const Glib::ustring &spanish_name,
                             int shading);

// What a markup text shows on screen: tags dropped, "&amp;" read as "&".
std::string markup_visible_text(const std::string &markup);

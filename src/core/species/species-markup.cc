/*
 * Composes the markup of a species row and recovers the plain text from it. Names are joined
 * first, then escaped, then wrapped in tags chosen by id and shading; markup_visible_text goes the
 * other way.
 */
#include "core/species/species-markup.h"

// Expects raw text, since an ampersand already escaped would be escaped again. Scanning bytes is
// fine in UTF-8, where an ASCII byte never occurs inside a longer character.
Glib::ustring escape_ampersands(const Glib::ustring &text) {
  const std::string &raw = text.raw();
  if (raw.find('&') == std::string::npos) return text;
  std::string out;
  out.reserve(raw.size() + 8);
  for (char c : raw) {
    out += c;
    if (c == '&') out += "amp;";
  }
  return out;
}

Glib::ustring combined_name(const Glib::ustring &name, const Glib::ustring &second_name) {
  if (second_name.empty() || second_name.raw() == name.raw()) return name;
  if (name.empty()) return second_name;
  return name + " <i>(" + second_name + ")</i>";
}

void row_shading_tags(int species_id, int shading, const char *&opening, const char *&closing) {
  closing = "</span>";
  // Tested first, so a family row ignores its shading.
  if (species_id < 0) {
    opening = "<span weight=\"bold\" fgcolor=\"blue\">";
  } else if (shading == 1) {
    opening = "<span background=\"#9cf\">";
  } else if (shading >= 2) {
    opening = "<span background=\"#c60\">";
  } else {
    opening = closing = "";
  }
}

RowMarkup compose_row_markup(int species_id, const Glib::ustring &name,
                             const Glib::ustring &second_name, const Glib::ustring &spanish_name,
                             int shading) {
  const char *opening;
  const char *closing;
  row_shading_tags(species_id, shading, opening, closing);
  auto wrap = [&](const Glib::ustring &text) {
    std::string out = opening;
    out += escape_ampersands(text).raw();
    out += closing;
    return Glib::ustring(std::move(out));
  };
  // Combining before wrapping works because the escape touches only ampersands and leaves the
  // italic tags intact.
  return {wrap(name), wrap(second_name), wrap(combined_name(name, second_name)),
          wrap(spanish_name)};
}

std::string markup_visible_text(const std::string &markup) {
  std::string out;
  out.reserve(markup.size());
  const size_t n = markup.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = markup[i];
    if (c == '<') {
      const size_t end = markup.find('>', i);
      // A bracket that is never closed falls through and is kept as text.
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    } else if (c == '&' && markup.compare(i, 5, "&amp;") == 0) {
      out += '&';
      // Four here plus the loop's own step pass the five-character entity.
      i += 4;
      continue;
    }
    out += c;
  }
  return out;
}

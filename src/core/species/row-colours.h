#pragma once

#include <string>

// Colours of the species rows, chosen for the theme in use so that every
// text keeps a contrast of at least MIN_CONTRAST against what is behind it.
struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 to 1
};

// The readable minimum for body text, with room for the smoothing of glyph edges.
constexpr double MIN_CONTRAST = 4.5;
constexpr double TARGET_CONTRAST = 5.0;

double relative_luminance(const Rgb &c);
double contrast_ratio(const Rgb &a, const Rgb &b);
Rgb mix(const Rgb &from, const Rgb &to, double share_of_to);
std::string hex_colour(const Rgb &c);
// "#rgb" or "#rrggbb"; black for anything else.
Rgb parse_hex_colour(const std::string &text);

// The two range shadings, rare_indicator 1 and 2 or more, as the legend of
// the listed page shows them too.
extern const char *const SHADING_COLOURS[2];

struct RowPalette {
  std::string family_text;     // family rows' text colour
  std::string shaded_text[2];  // text on each of the two shadings
};

// Family rows keep the blue they always had where the theme allows it and
// move towards the theme's text colour just far enough to stay readable; on
// a shading the text is the theme's where that reads well, otherwise black
// or white, whichever reads better.
RowPalette row_palette(const Rgb &base, const Rgb &text);

// A colour as close to `wanted` as reads well on `background`: moved towards
// the theme's text colour just far enough.
Rgb readable_colour(const Rgb &wanted, const Rgb &text, const Rgb &background);

// The words shown beside a shaded name, so that the range is not told by
// colour alone: a region with range codes (largest rare_indicator above 1)
// names the codes of its legend, one with only 1 says "rare".
struct RarityWords {
  const char *shaded1 = "rare";
  const char *shaded2 = "rare";
};
RarityWords rarity_words(int max_rare_indicator);

// A stored row markup (family or shading opening of the species trees) as
// the palette shows it, with the rarity word inside the shading.
// On a selected row a family's name takes the selection's own text colour.
std::string themed_row_markup(const std::string &stored, const RowPalette &palette,
                              const RarityWords &words, bool selected = false);

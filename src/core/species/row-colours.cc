/*
 * Picks text colours that stay legible on a themed background and rewrites stored row markup to
 * use them. Contrast comes from the luminance of linearised channels, and candidate colours are
 * tested against TARGET_CONTRAST. row_palette settles the colours up front; themed_row_markup then
 * only recognises the opening tag a row was stored with and replaces it. No state is kept between
 * calls.
 */
#include "core/species/row-colours.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/species/species-markup.h"

namespace {

// Undoes the sRGB transfer curve, a straight line near black and a power law above it, because the
// luminance weights hold only for linear light.
double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The first colour on the way from `start` to `towards` that reaches the
// target contrast against `other`; `towards` itself when none does.
Rgb readable(const Rgb &start, const Rgb &towards, const Rgb &other) {
  // Step 0 tests the start colour unchanged and each further step moves 5% of the way, so step 3
  // is a 15% mix.
  for (int step = 0; step <= 20; ++step) {
    const Rgb c = mix(start, towards, step / 20.0);
    if (contrast_ratio(c, other) >= TARGET_CONTRAST) return c;
  }
  return towards;
}

Rgb text_on(const Rgb &background, const Rgb &text) {
  if (contrast_ratio(text, background) >= TARGET_CONTRAST) return text;
  const Rgb black{0, 0, 0}, white{1, 1, 1};
  return contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
}

bool starts_with(const std::string &text, const char *prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

const char *const SHADING_COLOURS[2] = {"#9cf", "#c60"};

double relative_luminance(const Rgb &c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The lighter colour goes on top, so argument order does not matter: white against black gives
// 1.05 / 0.05 = 21, equal colours give 1.
double contrast_ratio(const Rgb &a, const Rgb &b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::fmax(la, lb) + 0.05) / (std::fmin(la, lb) + 0.05);
}

Rgb mix(const Rgb &from, const Rgb &to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

std::string hex_colour(const Rgb &c) {
  auto byte = [](double v) {
    // Clamping holds each channel to two digits, so the text and its terminator fill the eight
    // bytes exactly; 0.5 becomes 127.5, rounds to 128 and prints as 80.
    const long n = std::lround(v * 255);
    return static_cast<unsigned>(n < 0 ? 0 : n > 255 ? 255 : n);
  };
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return out;
}

// A short digit over 15 equals the doubled digit over 255: 9 gives 0.6, as does 99 (153 / 255).
Rgb parse_hex_colour(const std::string &text) {
  unsigned r = 0, g = 0, b = 0;
  if (text.size() == 4 && text[0] == '#' &&
      std::sscanf(text.c_str(), "#%1x%1x%1x", &r, &g, &b) == 3)
    return {r / 15.0, g / 15.0, b / 15.0};
  if (text.size() == 7 && text[0] == '#' &&
      std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3)
    return {r / 255.0, g / 255.0, b / 255.0};
  return {};
}

RowPalette row_palette(const Rgb &base, const Rgb &text) {
  RowPalette p;
  p.family_text = hex_colour(readable(parse_hex_colour("#00f"), text, base));
  for (int shade = 0; shade < 2; ++shade)
    p.shaded_text[shade] = hex_colour(text_on(parse_hex_colour(SHADING_COLOURS[shade]), text));
  return p;
}

Rgb readable_colour(const Rgb &wanted, const Rgb &text, const Rgb &background) {
  return readable(wanted, text, background);
}

RarityWords rarity_words(int max_rare_indicator) {
  if (max_rare_indicator > 1) return {"NOT-GC", "ISL"};
  return {};
}

std::string themed_row_markup(const std::string &stored, const RowPalette &palette,
                              const RarityWords &words, bool selected) {
  const char *opening;
  const char *closing;
  // The negative id asks for the family opening, so the prefix tested here follows whatever
  // row_shading_tags writes.
  row_shading_tags(-1, 0, opening, closing);
  if (starts_with(stored, opening) && selected)
    return "<span weight=\"bold\">" + stored.substr(std::strlen(opening));
  if (starts_with(stored, opening)) {
    return "<span weight=\"bold\" fgcolor=\"" + palette.family_text + "\">" +
           stored.substr(std::strlen(opening));
  }
  for (int shade = 0; shade < 2; ++shade) {
    // Palette index 0 belongs to shading 1 and index 1 to shading 2 and above.
    row_shading_tags(0, shade + 1, opening, closing);
    if (!starts_with(stored, opening)) continue;
    // Relies on the stored text ending with the closing tag, which is cut off so that the rarity
    // word lands inside the span.
    const size_t end = stored.size() - std::strlen(closing);
    const std::string inner = stored.substr(std::strlen(opening), end - std::strlen(opening));
    std::string shown = "<span background=\"" + std::string(SHADING_COLOURS[shade]) +
                        "\" fgcolor=\"" + palette.shaded_text[shade] + "\">" + inner;
    if (!inner.empty())
      shown += std::string("  <small>") + (shade ? words.shaded2 : words.shaded1) + "</small>";
    return shown + closing;
  }
  return stored;
}

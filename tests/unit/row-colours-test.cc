/*
 * Checks how species rows stay readable on any theme, from the contrast ratio of two colours up to
 * the markup a row finally shows. A palette is derived from a theme's base and text colours, and
 * themed_row_markup then puts those colours into stored markup and adds a rarity word to shaded
 * rows. The palette test mostly asks for a minimum contrast, so the exact colours may change as
 * long as they read.
 */
#include "core/species/row-colours.h"

#include <gtest/gtest.h>

#include "core/species/species-markup.h"

namespace {

TEST(Contrast, MatchesTheKnownRatios) {
  const struct {
    const char *a, *b;
    double ratio;
  } cases[] = {
      {"#000", "#fff", 21.0},    {"#fff", "#fff", 1.0},  {"#00f", "#fff", 8.59},
      {"#00f", "#2d2d2d", 1.60}, {"#fff", "#9cf", 1.69}, {"#000", "#c60", 5.47},
      {"#000", "#9cf", 12.44},
  };
  // The expected ratios are rounded to two decimals, hence the 0.01 tolerance.
  for (const auto &c : cases) {
    EXPECT_NEAR(contrast_ratio(parse_hex_colour(c.a), parse_hex_colour(c.b)), c.ratio, 0.01)
        << c.a << " on " << c.b;
  }
  EXPECT_EQ(hex_colour(parse_hex_colour("#9cf")), "#99ccff");
  EXPECT_EQ(hex_colour(parse_hex_colour("#2D2d2d")), "#2d2d2d");
  // Text that is not a hex colour parses as black instead of failing.
  EXPECT_EQ(hex_colour(parse_hex_colour("blue")), "#000000");
}

// Light and dark themes as Adwaita draws a tree, and two odd ones.
TEST(RowPalette, EveryTextReadsInEveryTheme) {
  const struct {
    const char *base, *text;
    const char *family;  // expected family colour, or null: whatever reads
  } themes[] = {
      {"#ffffff", "#000000", "#0000ff"},  // the blue the rows always had
      {"#2d2d2d", "#eeeeec", nullptr},
      {"#000000", "#ffffff", nullptr},
      {"#808080", "#000000", nullptr},
  };
  for (const auto &t : themes) {
    SCOPED_TRACE(t.base);
    const Rgb base = parse_hex_colour(t.base), text = parse_hex_colour(t.text);
    const RowPalette p = row_palette(base, text);
    if (t.family) {
      EXPECT_EQ(p.family_text, t.family);
    }
    EXPECT_GE(contrast_ratio(parse_hex_colour(p.family_text), base), MIN_CONTRAST);
    // Each shade's text is measured against its own shading colour, not the theme's base, because
    // that colour fills the row behind it.
    for (int shade = 0; shade < 2; ++shade)
      EXPECT_GE(contrast_ratio(parse_hex_colour(p.shaded_text[shade]),
                               parse_hex_colour(SHADING_COLOURS[shade])),
                MIN_CONTRAST)
          << shade;
  }
}

TEST(ThemedRowMarkup, ColoursFamiliesAndNamesTheShading) {
  // Three different colours, so each expected string shows which palette entry was used: shading 1
  // takes shaded_text[0], shadings 2 and 3 both take shaded_text[1].
  RowPalette p;
  p.family_text = "#8899ff";
  p.shaded_text[0] = "#000000";
  p.shaded_text[1] = "#111111";
  const RarityWords codes = rarity_words(3), rare = rarity_words(1);
  // Composes the stored markup first, so the name "Cat &amp; dog" is escaped once more here and
  // must come through the theming as "&amp;amp;", neither decoded nor escaped again.
  auto row = [](int id, int shading, const char *name) {
    return compose_row_markup(id, name, "", "", shading).common_name.raw();
  };
  const struct {
    std::string stored;
    RarityWords words;
    std::string shown;
  } cases[] = {
      {row(-1, 0, "Tangs"), codes, "<span weight=\"bold\" fgcolor=\"#8899ff\">Tangs</span>"},
      {row(5, 1, "Cat &amp; dog"), codes,
       "<span background=\"#9cf\" fgcolor=\"#000000\">Cat &amp;amp; dog  "
       "<small>NOT-GC</small></span>"},
      {row(5, 2, "Tang"), codes,
       "<span background=\"#c60\" fgcolor=\"#111111\">Tang  <small>ISL</small></span>"},
      {row(5, 3, "Tang"), codes,
       "<span background=\"#c60\" fgcolor=\"#111111\">Tang  <small>ISL</small></span>"},
      {row(5, 1, "Tang"), rare,
       "<span background=\"#9cf\" fgcolor=\"#000000\">Tang  <small>rare</small></span>"},
      {row(5, 1, ""), rare, "<span background=\"#9cf\" fgcolor=\"#000000\"></span>"},
      {row(5, 0, "Tang"), codes, "Tang"},
      {row(5, -1, "Tang <i>(Acanthurus)</i>"), codes, "Tang <i>(Acanthurus)</i>"},
      {"<span weight=\"bold\" fgcolor=\"blue\">Family</span>", rare,
       "<span weight=\"bold\" fgcolor=\"#8899ff\">Family</span>"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(themed_row_markup(c.stored, p, c.words), c.shown) << c.stored;
  }
  // What a search reads stays the stored text.
  EXPECT_EQ(markup_visible_text(row(5, 1, "Tang")), "Tang");
}

}  // namespace

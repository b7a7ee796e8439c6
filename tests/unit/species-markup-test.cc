/*
 * Checks how names become row markup and how that markup is read back as plain text. Names are
 * escaped, the common and scientific names are joined for the combined column, and each column is
 * then wrapped according to the row's id and shading; markup_visible_text undoes this for
 * searching.
 */
#include "core/species/species-markup.h"

#include <gtest/gtest.h>

namespace {

// Escaping does not look for existing entities, so running it twice changes the text again:
// "&amp;" becomes "&amp;amp;". Angle brackets pass through untouched.
TEST(EscapeAmpersands, OnlyAmpersandsBecomeEntities) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"", ""},
      {"Blue tang", "Blue tang"},
      {"Cat & dog", "Cat &amp; dog"},
      {"&&", "&amp;&amp;"},
      {"a < b", "a < b"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto &c : cases) EXPECT_EQ(escape_ampersands(c.in).raw(), c.out) << c.in;
}

TEST(CombinedName, ShowsEachDistinctNameOnce) {
  const struct {
    const char *name, *second, *out;
  } cases[] = {
      {"Blue tang", "Acanthurus coeruleus", "Blue tang <i>(Acanthurus coeruleus)</i>"},
      {"Same", "Same", "Same"},
      {"", "Acanthurus", "Acanthurus"},
      {"Blue tang", "", "Blue tang"},
      {"", "", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(combined_name(c.name, c.second).raw(), c.out);
}

// A negative id wins over the shading, so a family row with shading 3 is still bold blue.
TEST(RowMarkup, ShadingFollowsRareIndicatorAndFamilyRowsAreBoldBlue) {
  const struct {
    int id, shading;
    const char *common;
  } cases[] = {
      {-1, 0, "<span weight=\"bold\" fgcolor=\"blue\">Tangs</span>"},
      {-1, 3, "<span weight=\"bold\" fgcolor=\"blue\">Tangs</span>"},
      {5, 1, "<span background=\"#9cf\">Tangs</span>"},
      {5, 2, "<span background=\"#c60\">Tangs</span>"},
      {5, 3, "<span background=\"#c60\">Tangs</span>"},
      {5, 0, "Tangs"},
      {5, -1, "Tangs"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(compose_row_markup(c.id, "Tangs", "", "", c.shading).common_name.raw(), c.common)
        << c.id << "/" << c.shading;
  }
}

TEST(RowMarkup, EveryColumnIsWrappedAndEscaped) {
  // The combined column gets one span around both names, with the italic part nested inside it.
  const RowMarkup m = compose_row_markup(7, "Cat & dog", "Felis", "Gato", 1);
  EXPECT_EQ(m.common_name.raw(), "<span background=\"#9cf\">Cat &amp; dog</span>");
  EXPECT_EQ(m.scientific_name.raw(), "<span background=\"#9cf\">Felis</span>");
  EXPECT_EQ(m.both_names.raw(), "<span background=\"#9cf\">Cat &amp; dog <i>(Felis)</i></span>");
  EXPECT_EQ(m.spanish_name.raw(), "<span background=\"#9cf\">Gato</span>");
}

TEST(MarkupVisibleText, DropsTagsAndReadsAmpersandEntity) {
  EXPECT_EQ(markup_visible_text("<span background=\"#c60\">Cat &amp; dog <i>(Felis)</i></span>"),
            "Cat & dog (Felis)");
  // Entities are decoded once only, the exact reverse of one escaping.
  EXPECT_EQ(markup_visible_text("&amp;amp;"), "&amp;");
  EXPECT_EQ(markup_visible_text("plain"), "plain");
}

}  // namespace

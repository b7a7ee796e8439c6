// The interface's language: chosen from the usual variables, English for C
// and en and whenever the catalogue is missing, the catalogue found in the
// build folder, counts in the sentence by the language's plural rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>

#include <clocale>
#include <string>

#include "core/base/language.h"
#include "core/export/survey-export.h"
#include "core/net/upload-receipt.h"
#include "core/net/upload.h"
#include "core/survey/survey-info-rules.h"

namespace {

// The fallback is relative, so without the variable the tests must run from the folder that holds
// build/po.
std::string catalogue_dir() {
  const char *dir = std::getenv("MAROLA_CATALOGUE_DIR");
  return dir ? dir : "build/po";
}

struct Variables {
  const char *name;
  // A null pointer leaves the variable unset, which is not the same as setting it to an empty
  // text.
  const char *language, *lc_all, *lc_messages, *lang;
  bool missing_catalogue;
  const char *expected;  // the catalogue's language in use, "" for English
};

// Null has to remove the variable: a value from the surrounding environment or an earlier case
// would otherwise take part in the choice.
void set_or_unset(const char *variable, const char *value) {
  if (value)
    g_setenv(variable, value, TRUE);
  else
    g_unsetenv(variable);
}

class LanguageFromVariables : public ::testing::TestWithParam<Variables> {
 protected:
  // The language belongs to the whole process, so it is set up once more after the variables are
  // gone; later tests then do not inherit this case's catalogue.
  void TearDown() override {
    for (const char *v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) g_unsetenv(v);
    setup_language(catalogue_dir());
  }
};

// LANGUAGE goes before the locale variables: "es" wins although LC_ALL is C.UTF-8 and LANG is
// en_US.UTF-8. A language without a catalogue, such as "fr", ends in English.
TEST_P(LanguageFromVariables, ChooseTheCatalogue) {
  const Variables &v = GetParam();
  // The four variables must be in place before setup_language, which makes the choice.
  set_or_unset("LANGUAGE", v.language);
  set_or_unset("LC_ALL", v.lc_all);
  set_or_unset("LC_MESSAGES", v.lc_messages);
  set_or_unset("LANG", v.lang);
  setup_language(v.missing_catalogue ? "/nonexistent/catalogue" : catalogue_dir());
  EXPECT_EQ(interface_language(), v.expected);
  const std::string english =
      "Please enter information about your survey conditions:";
  // The reported language could be right while the texts are not, so a real sentence is compared
  // too: equal to the English one, or different from it.
  if (std::string(v.expected).empty())
    EXPECT_EQ(conditions_instructions(true), english);
  else
    EXPECT_NE(conditions_instructions(true), english);
}

// es_MX is not installed on a fresh machine; its texts are chosen all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFromVariables,
    ::testing::Values(
        Variables{"NothingSet", nullptr, nullptr, nullptr, nullptr, false, ""},
        Variables{"C", nullptr, "C", nullptr, nullptr, false, ""},
        Variables{"English", "en", "C.UTF-8", nullptr, nullptr, false, ""},
        Variables{"LanguageWins", "es", "C.UTF-8", nullptr, "en_US.UTF-8", false, "es"},
        Variables{"LangOfALocaleNotInstalled", nullptr, nullptr, nullptr, "es_MX.UTF-8", false, "es"},
        Variables{"LcMessagesOfALocaleNotInstalled", nullptr, nullptr, "es_CR.UTF-8", nullptr,
                  false, "es"},
        Variables{"LanguageWithoutCatalogue", "fr", "C.UTF-8", nullptr, nullptr, false, ""},
        Variables{"MissingCatalogue", "es", "C.UTF-8", nullptr, nullptr, true, ""}),
    [](const ::testing::TestParamInfo<Variables> &info) { return std::string(info.param.name); });

// Runs its tests in Spanish without needing a Spanish locale on the machine: LANGUAGE picks the
// catalogue and the locale is C.UTF-8.
class SpanishTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_setenv("LANGUAGE", "es", TRUE);
    g_setenv("LC_ALL", "C.UTF-8", TRUE);
    setup_language(catalogue_dir());
  }
  // Goes back to the surroundings' language, so that tests which expect English texts are not
  // affected.
  void TearDown() override {
    g_unsetenv("LANGUAGE");
    g_unsetenv("LC_ALL");
    setup_language(catalogue_dir());
  }
};

// The forms differ in verb and article as well as in the noun, so each count needs a whole
// sentence of its own. Only the beginning of the question is pinned.
TEST_F(SpanishTexts, CountsFollowThePluralRule) {
  using ::testing::StartsWith;
  EXPECT_THAT(species_loss_question(1).raw(),
              StartsWith("¡Si cambia la región del censo se perderá 1 especie que"));
  EXPECT_THAT(species_loss_question(3).raw(),
              StartsWith("¡Si cambia la región del censo se perderán las 3 especies que"));
  // Two counts in one sentence are inflected separately: 1 gives "censo" and 2 gives "filas".
  SurveyExport one;
  one.surveys = 1;
  one.rows = 2;
  EXPECT_EQ(export_summary(one, "/x.csv"), "Se exportó 1 censo (2 filas) a /x.csv.");
  UploadTally tally;
  tally.failed = 2;
  EXPECT_EQ(upload_tally_text(tally, "https://e/"), "No se pudieron subir 2 censos.\n");
}

// The report is in Spanish; the receipt log keeps the English words.
TEST_F(SpanishTexts, AFailedUploadIsShownInSpanishAndLoggedInEnglish) {
  // The server's own words, "disk full", pass untranslated into both texts; just the sentence
  // around them changes.
  HttpResponse refused;
  refused.status = 500;
  refused.headers = {{"X-Survey-Upload-Error", "disk full"}};
  const UploadResult result = judge_upload_response(refused);
  EXPECT_EQ(result.failure_shown, "No se pudo subir el archivo: disk full");
  EXPECT_EQ(make_upload_receipt("t", "/a/b.MAROLA-Survey", "https://s/", result).message,
            "Failed to upload file: disk full");
  // Here no answer came at all, and the reason stands in failure instead of a header. failure_text
  // is the English version even while the interface is Spanish.
  HttpResponse unreachable;
  unreachable.failure = "cannot connect to the server";
  EXPECT_EQ(judge_upload_response(unreachable).failure_text,
            "Failed to upload file: cannot connect to the server");
}

// The language's subfolder is used only when it has the file; otherwise the plain path comes back,
// even for a file that does not exist. The paths are relative to the working folder.
TEST_F(SpanishTexts, HelpTextsInTheLanguageWhereThereAreSome) {
  EXPECT_EQ(translated_file("resources", "instructions.txt"), "resources/es/instructions.txt");
  EXPECT_EQ(translated_file("resources", "no-such-help.txt"), "resources/no-such-help.txt");
  // Month names are the program's own drop-down items.
  EXPECT_EQ(month_choices()[0].second, "enero");
}

}  // namespace

/*
 * Runs the survey tool as a child process and checks its exit status, stdout and stderr. The
 * environment must supply MAROLA_SURVEY_TOOL, the program to start, and MAROLA_FIXTURES, the
 * directory with the sample data set. Good input comes from that set, while broken input is
 * written to a temporary directory. The tests also pin which stream each message uses, since the
 * output of dump-data has to parse as JSON.
 */
#include <glibmm/spawn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp-dir.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// The arguments go straight to the process without a shell, so spaces need no quoting. The default
// flags do not search PATH, so the variable must hold a path to the program. A start failure
// throws instead of returning a status.
ToolRun tool(const std::vector<std::string> &args) {
  std::vector<std::string> argv{std::getenv("MAROLA_SURVEY_TOOL")};
  argv.insert(argv.end(), args.begin(), args.end());
  ToolRun run;
  int wait_status = 0;
  Glib::spawn_sync("", argv, Glib::SPAWN_DEFAULT, Glib::SlotSpawnChildSetup(), &run.out, &run.err,
                   &wait_status);
  // The raw wait status has to be decoded first; -1 stands for a child that did not exit normally,
  // for example one ended by a signal.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

std::string fixture_set() {
  return std::string(std::getenv("MAROLA_FIXTURES")) + "/data-sets/small";
}

TEST(ToolCheckData, SummarisesALoadedSet) {
  ToolRun run = tool({"check-data", fixture_set()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Region PAC family id 3 has no name!\n"), std::string::npos);
  // The tool prints the directory with a trailing slash even though it was passed without one.
  EXPECT_NE(run.out.find(fixture_set() + "/ loaded (timestamp 2024-03-01 12:00:00): 2 regions, "
                                         "3 subregions, 6 survey types, 7 species"),
            std::string::npos)
      << run.out;
}

TEST(ToolCheckData, FailsOnABrokenSet) {
  TempDir dir;
  // The metadata is complete, so the failure can be put down to the missing "label" heading. That
  // detail goes to stdout, the verdict to stderr.
  dir.write("data-file-info.txt", "version=1\ntimestamp=1\nupdated=2\n");
  dir.write("data-definitions.csv", "group,value\n");
  ToolRun run = tool({"check-data", dir.path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("missing heading \"label\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("did not load"), std::string::npos);
}

TEST(ToolCheckData, NamesUnusableMetadata) {
  // Three cases share one message: no file, no "updated" line, and an empty timestamp. The cast
  // gives all the list elements the type const char *; a bare nullptr would prevent its deduction.
  for (const char *info : {static_cast<const char *>(nullptr), "version=1\ntimestamp=1\n",
                           "version=1\ntimestamp=\nupdated=2\n"}) {
    SCOPED_TRACE(info ? info : "no file");
    TempDir dir;
    if (info) dir.write("data-file-info.txt", info);
    ToolRun run = tool({"check-data", dir.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(dir.dir() + "data-file-info.txt is missing or lacks a non-empty "
                                       "\"timestamp\" or \"updated\"\n"),
              std::string::npos)
        << run.err;
  }
}

TEST(ToolCheckData, FatalMetadataExitsOne) {
  TempDir dir;
  // A line without "=" is treated as corruption, with a fatal message instead of the one for
  // missing keys, but the exit status is still 1.
  dir.write("data-file-info.txt", "garbage\n");
  ToolRun run = tool({"check-data", dir.path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("*** FATAL ERROR: Data file metadata is corrupted!"), std::string::npos);
}

// Status 2 separates a wrong command line from data that did not load, which gives 1. A missing
// argument, an unknown option and an unknown command all count, while a request for help succeeds
// and prints to stdout.
TEST(ToolCheckData, BadUsageExitsTwo) {
  EXPECT_EQ(tool({"check-data"}).status, 2);
  EXPECT_EQ(tool({"check-data", "--bogus", "x"}).status, 2);
  EXPECT_EQ(tool({"no-such-command"}).status, 2);
  ToolRun help = tool({"dump-data", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("[key, value] pairs"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status: 0 when the data set loaded, 1 when it did not"),
            std::string::npos);
}

TEST(ToolDumpData, TablesByMemberName) {
  ToolRun run = tool({"dump-data", fixture_set()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Here the warnings go to stderr, unlike in check-data, so that stdout holds nothing but the
  // JSON document.
  EXPECT_NE(run.err.find("Region PAC family id 3 has no name!"), std::string::npos);
  auto doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["data_file_info"]["timestamp"], "2024-03-01 12:00:00");
  const auto &regions = doc["region_info"];
  EXPECT_EQ(regions["subregion_choices"]["labels"],
            nlohmann::json({"California", "Florida", "Pacific Northwest"}));
  EXPECT_EQ(regions["subtypes"].size(), 11u);
  // Maps keyed by a code are written as [key, value] pairs, so [0][0] is the first key and [0][1]
  // its value. The inner map keyed by number is an object with the number as a string, such as
  // "6".
  EXPECT_EQ(regions["hidden_subtypes_by_subregion"][0][0], "CAL");
  EXPECT_EQ(regions["hidden_subtypes_by_subregion"][0][1]["6"], "Old Fish Survey");
  const auto &pac = regions["fish_info_by_region"][0];
  EXPECT_EQ(pac[0], "PAC");
  // Unused slots are dumped too, so an array index still equals the species id.
  EXPECT_EQ(pac[1]["species"][3]["id"], -1);
  EXPECT_EQ(pac[1]["zones"]["4110"], "Puget Sound");
  EXPECT_EQ(doc["abundance_choices"]["choices_by_subtype"][99][1]["label"], "Present");
  EXPECT_EQ(doc["species_views"]["view_subregions"][4], "FLA");
  EXPECT_EQ(doc["habitat_info"]["habitats_by_region"][0][1], nlohmann::json({-1, 1, 2}));
}

TEST(ToolDumpCsv, EveryNonEmptyLineAsAnArray) {
  TempDir dir;
  // A line of a stray carriage return is not empty: it yields a row of no values.
  std::string path = dir.write("t.csv", "a,b\n\n\"x,y\",\"q\"z\n\r\r\n1,2,3\n\r");
  ToolRun run = tool({"dump-csv", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[\"a\",\"b\"]\n" + path +
                         " line 3 column 2 has botched quoting: \"q\"z\n"
                         "[\"x,y\",\"\\\"q\\\"z\"]\n[]\n[\"1\",\"2\",\"3\"]\n[]\n");
  EXPECT_EQ(tool({"dump-csv", dir.file("missing.csv")}).status, 1);
}

}  // namespace

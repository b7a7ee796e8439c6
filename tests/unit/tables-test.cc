/*
 * Checks how the CSV tables of a data set are read into memory, including what happens to gaps,
 * repeated rows, missing names and bad ids. The tests write small files into a temporary
 * directory, construct a table object on it and inspect its lists, its printed messages or the
 * reports collected by the presenter. Several tables use ids as list positions, which is why many
 * expected sizes are the highest id plus one. Region data is layered: region-info.csv leads to the
 * family, species and geography files of its regions, and species view definitions are then added
 * to the loaded regions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/debug.h"
#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-defs.h"
#include "core/data/data-params.h"
#include "core/data/habitat-info.h"
#include "core/data/region-fish-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "support/recording-presenter.h"
#include "support/temp-dir.h"

namespace {

using Labels = std::vector<Glib::ustring>;
using Values = std::vector<int>;

class TableTest : public testing::Test {
 protected:
  // debug_level is global and some tests leave it changed, so it is put back before every test of
  // this fixture.
  void SetUp() override { debug_level = 0; }
  void write(const std::string &name, const std::string &contents) { dir.write(name, contents); }
  TempDir dir;
  RecordingPresenter presenter;
};

// The second temp_max_c replaces 35 with 30. Values are read up to the first character that is not
// a digit, so "12x" gives 12 and "abc" gives 0, the same as a parameter that is absent.
TEST_F(TableTest, DataParamsLaterValueWinsAndMissingReadsZero) {
  write("data-parameters.csv",
        "parameter,value\ntemp_max_c,35\ntemp_max_c,30\nbottom_time_confirm_over,12x\nodd,abc\n");
  DataParams params(dir.dir());
  ASSERT_TRUE(params.is_loaded());
  EXPECT_EQ(params.param("temp_max_c"), 30);
  EXPECT_EQ(params.param("bottom_time_confirm_over"), 12);
  EXPECT_EQ(params.param("odd"), 0);
  EXPECT_EQ(params.param("temp_min_c"), 0);
}

// Rows are collected while the group name stays the same. When A returns after B, its new run
// replaces the earlier one, leaving just "again" with value 5. The row without a group adds
// nothing.
TEST_F(TableTest, DataDefsKeepsTheLaterRunOfAGroup) {
  write("data-definitions.csv",
        "group,value,label\n"
        "A,1,first\nA,0,\nA,0,zero\n"
        "B,1,bee\n"
        "A,5,again\n"
        ",3,no group\n");
  DataDefs defs(dir.dir());
  ASSERT_TRUE(defs.is_loaded());
  EXPECT_EQ(defs.groups.size(), 2u);
  EXPECT_EQ(defs.group("A").labels, (Labels{"again"}));
  EXPECT_EQ(defs.group("A").values, (Values{5}));
  EXPECT_EQ(defs.group("B").labels, (Labels{"bee"}));
  // The buffers for the run being read must be empty once loading ends; otherwise the last group
  // would not have been stored.
  EXPECT_TRUE(defs.current_group.empty());
  EXPECT_TRUE(defs.current_labels.empty());
}

// The row with value 0 and no label is skipped, while the labelled one is kept, in file order.
TEST_F(TableTest, DataDefsZeroValueNeedsALabel) {
  write("data-definitions.csv", "group,value,label\nA,1,one\nA,0,\nA,0,zero\n");
  DataDefs defs(dir.dir());
  EXPECT_EQ(defs.group("A").labels, (Labels{"one", "zero"}));
  EXPECT_EQ(defs.group("A").values, (Values{1, 0}));
}

std::vector<std::string> labels_of(const AbundanceChoiceList &list) {
  std::vector<std::string> labels;
  for (const auto &c : list) labels.push_back(c.label);
  return labels;
}

// A choice's position in its list is its abundance. Position 0 is filled with "None" and the
// missing 3 with "Oops", which keeps "four" at position 4. Subtype 99 is special: abundance 1 is
// labelled "Present" whatever the file says, and the row with abundance 9 is dropped instead of
// stretching the list.
TEST_F(TableTest, AbundanceChoicesFillGapsAndHandleSubtype99) {
  write("abundance-choices.csv",
        "responseid,survey_subtype_id,label,abun\n"
        "1,3,one,1\n2,3,two,2\n4,3,four,4\n"
        "90,99,seen,1\n99,99,dropped,9\n91,99,many,2\n");
  AbundanceChoices abundance(dir.dir());
  ASSERT_TRUE(abundance.is_loaded());
  ASSERT_EQ(abundance.choices_by_subtype.size(), 100u);
  EXPECT_TRUE(abundance.choices(0).empty());
  EXPECT_EQ(labels_of(abundance.choices(3)),
            (std::vector<std::string>{"None", "one", "two", "Oops", "four"}));
  EXPECT_EQ(abundance.choices(3)[4].response_id, 4);
  // Filled-in entries such as "None" have no row in the file, and -1 stands in for the response
  // id.
  EXPECT_EQ(abundance.choices(3)[0].response_id, -1);
  EXPECT_EQ(labels_of(abundance.choices(99)),
            (std::vector<std::string>{"None", "Present", "many"}));
}

TEST_F(TableTest, AbundanceChoicesAreListedLineByLineAtLevel30) {
  write("abundance-choices.csv", "responseid,survey_subtype_id,label,abun\n7,1,one,1\n");
  const std::string listing =
      "AbundanceChoices:\n"
      "    0:\n"
      "    1:\n"
      "        0: None = -1\n"
      "        1: one = 7\n"
      "end of AbundanceChoices\n";
  // The listing starts at level 30, so 29 must print nothing. Capturing has to begin before the
  // constructor, which does the loading and the printing.
  for (int level : {29, 30}) {
    debug_level = level;
    testing::internal::CaptureStdout();
    AbundanceChoices abundance(dir.dir());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), level > 29 ? listing : "") << level;
  }
  debug_level = 0;
}

// The habitat column gives the position: PAC has id 5 at 1 and id 7 at 3, and the unused positions
// 0 and 2 hold -1. The choices skip those gaps but keep the positions as values, so "Reef" has
// value 3, not its id 7.
TEST_F(TableTest, HabitatsByPositionAndChoices) {
  write("habitatregion.csv", "regioncode,habitat,habitatid\nPAC,3,7\nPAC,1,5\nTWA,0,7\n");
  write("habitat.csv",
        "habitatid,habitatname,habitatdescr\n5,Kelp,Kelp forest\n7,Reef,Rock reef\n");
  HabitatInfo habitats(dir.dir());
  ASSERT_TRUE(habitats.is_loaded());
  EXPECT_EQ(habitats.habitats_by_region.at("PAC"), (Values{-1, 5, -1, 7}));
  EXPECT_EQ(habitats.habitat_choices_by_region.at("PAC").labels, (Labels{"Kelp", "Reef"}));
  EXPECT_EQ(habitats.habitat_choices_by_region.at("PAC").values, (Values{1, 3}));
  EXPECT_EQ(habitats.habitat_descriptions[7], "Rock reef");
  EXPECT_EQ(habitats.habitat_names.size(), 8u);
}

// A region may refer to a habitat that habitat.csv does not define. That is a warning, and a label
// made from the id keeps the choice usable.
TEST_F(TableTest, HabitatWithoutDefinitionIsNamedByItsId) {
  write("habitatregion.csv", "regioncode,habitat,habitatid\nPAC,0,9\n");
  write("habitat.csv", "habitatid,habitatname,habitatdescr\n5,Kelp,Kelp forest\n");
  testing::internal::CaptureStdout();
  HabitatInfo habitats(dir.dir());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(habitats.habitat_choices_by_region.at("PAC").labels, (Labels{"Habitat 9"}));
  EXPECT_EQ(out, "Warning: region PAC habitat id 9 has no name!\n");
}

// The heading "habitat" is absent, so the first file fails and the second is not read, although it
// is valid.
TEST_F(TableTest, FailedHabitatRegionsSkipHabitats) {
  write("habitatregion.csv", "regioncode,position,habitatid\n");
  write("habitat.csv", "habitatid,habitatname,habitatdescr\n5,Kelp,Kelp forest\n");
  testing::internal::CaptureStdout();
  HabitatInfo habitats(dir.dir());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "missing heading \"habitat\"\n");
  EXPECT_FALSE(habitats.is_loaded());
  EXPECT_TRUE(habitats.habitat_names.empty());
}

// A region file set for region code `code` with the given species rows.
void write_region(const TempDir &dir, const std::string &code, const std::string &families,
                  const std::string &species) {
  dir.write(code + "-family-info.csv", "familyid,scientificname,commonname\n" + families);
  dir.write(
      code + "-species-info.csv",
      "speciesid,scientificname,commonname,familyid,invertebratetype,rarefishind\n" + species);
  // Id 40 appears twice and the ids are not sorted, so the tests can tell the list in file order
  // from the map by id.
  dir.write(code + "-geog.csv", "geogid,name\n40,Coast\n4,Region\n40,Coast again\n");
}

struct Loaded {
  RegionFishInfo fish;
  // Holds no meaningful value until load_region has run.
  int status;
  std::string out;
};

// The region code is fixed to "R", so the files must have been written with that prefix. Output is
// captured around the load alone.
void load_region(const TempDir &dir, Loaded &loaded) {
  testing::internal::CaptureStdout();
  loaded.status = loaded.fish.load_region_lists(dir.dir(), "R");
  loaded.out = testing::internal::GetCapturedStdout();
}

// Species 3 and 7 give a list of 8 entries, and the ids in between are recognisable by their id of
// -1. zone_ids keeps the repeated 40, while the map holds it once under its later name.
TEST_F(TableTest, RegionListsWithGapsAndZones) {
  write_region(dir, "R", "1,Sebastidae,Rockfishes\n",
               "3,Sebastes a,A rockfish,1,0,2\n7,Sebastes b,B rockfish,1,0,1\n");
  Loaded loaded;
  load_region(dir, loaded);
  ASSERT_EQ(loaded.status, STATUS_OK);
  const RegionFishInfo &fish = loaded.fish;
  EXPECT_TRUE(fish.lists_loaded);
  ASSERT_EQ(fish.species.size(), 8u);
  for (int id : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(fish.species[id].id, -1) << id;
  EXPECT_EQ(fish.species[7].common_name, "B rockfish");
  EXPECT_EQ(fish.max_rare_indicator, 2);
  EXPECT_FALSE(fish.has_spanish_names);
  EXPECT_EQ(fish.zone_ids, (Values{40, 4, 40}));
  EXPECT_EQ(fish.zones.size(), 2u);
  EXPECT_EQ(fish.zones.at(40), "Coast again");
  EXPECT_EQ(loaded.out, "");
}

// Family 1 has a scientific name but no common one, so it is reported when a species uses it;
// family 2 has neither and is reported while the families are read. Species 3 and 4 share the
// undefined family 9, which is reported once. An empty family id is stored as "(empty)". Species 6
// and 7 are invertebrates, and their missing families cause no message.
TEST_F(TableTest, FamilyFallbacksAndTheirMessages) {
  write_region(dir, "R", "1,Cottidae,\n2,,\n",
               "1,Sculpin a,A sculpin,1,0,0\n"
               "2,Sculpin b,B sculpin,1,0,0\n"
               "3,Mystery,Mystery fish,9,0,0\n"
               "4,Mystery 2,Mystery fish 2,9,0,0\n"
               "5,Nobody,Nobody fish,,0,0\n"
               "6,Star,Sea star,8,1,0\n"
               "7,Star 2,Sea star 2,,1,0\n");
  Loaded loaded;
  load_region(dir, loaded);
  ASSERT_EQ(loaded.status, STATUS_OK);
  const RegionFishInfo &fish = loaded.fish;
  EXPECT_EQ(loaded.out,
            "Warning: R family 2 has no name!\n"
            "Region R family id 1 has no name!\n"
            "Region R family id 9 is not defined!\n"
            "Region R family id 9 has no name!\n"
            "Region R species id 5 has no family!\n"
            "Region R family id (empty) is not defined!\n"
            "Region R family id (empty) has no name!\n");
  EXPECT_EQ(fish.family("1").common_name, "Unnamed family (1)");
  EXPECT_EQ(fish.family("2").common_name, "Unnamed family 2");
  EXPECT_EQ(fish.family("9").key, "Undefined family 9");
  EXPECT_EQ(fish.family("9").common_name, "Unnamed family (Undefined family 9)");
  EXPECT_EQ(fish.species[5].family_id, "(empty)");
  EXPECT_EQ(fish.family("(empty)").key, "Undefined family (empty)");
  // Invertebrates were not reported, yet asking for their family still gives a placeholder.
  EXPECT_EQ(fish.family("8").key, "Undefined family 8");
  // Placeholders for undefined families are not added to the list of family ids.
  EXPECT_EQ(fish.family_ids, (Labels{"1", "2"}));
}

// Warnings about the data appear at level -1 and above and vanish at -2.
TEST_F(TableTest, DataWarningsFollowTheDebugLevel) {
  write_region(dir, "R", "", "1,Mystery,Mystery fish,9,0,0\n");
  debug_level = -1;
  Loaded shown;
  load_region(dir, shown);
  EXPECT_NE(shown.out, "");
  debug_level = -2;
  Loaded hidden;
  load_region(dir, hidden);
  EXPECT_EQ(hidden.out, "");
  debug_level = 4;
  Loaded verbose;
  load_region(dir, verbose);
  // The species count is the length of the list, so one species with id 1 counts as 2. The
  // geography count is also 2, since the repeated 40 counts once.
  EXPECT_NE(verbose.out.find("Starting to read family & species info for R\n"), std::string::npos);
  EXPECT_NE(verbose.out.find("Read family (0), species (2), and geog (2) info for R\n"),
            std::string::npos);
}

TEST_F(TableTest, SpanishNamesAreOptional) {
  write("R-family-info.csv", "familyid,scientificname,commonname\n1,Pomacanthidae,Angelfishes\n");
  write("R-species-info.csv",
        "speciesid,scientificname,commonname,familyid,invertebratetype,rarefishind,spanishname\n"
        "1,Pomacanthus paru,French angelfish,1,0,0,Cachama negra\n");
  write("R-geog.csv", "geogid,name\n1,Keys\n");
  Loaded loaded;
  load_region(dir, loaded);
  // The flag follows from the extra spanishname column; the other region tests use files without
  // it.
  EXPECT_TRUE(loaded.fish.has_spanish_names);
  EXPECT_EQ(loaded.fish.species[1].spanish_name, "Cachama negra");
}

// The family file exists, so loading gets as far as the species file and stops there with a single
// message.
TEST_F(TableTest, MissingRegionFileFails) {
  write("R-family-info.csv", "familyid,scientificname,commonname\n");
  Loaded loaded;
  load_region(dir, loaded);
  EXPECT_EQ(loaded.status, STATUS_ERROR);
  EXPECT_EQ(loaded.out, "Failed to open " + dir.dir() + "R-species-info.csv!\n");
  EXPECT_FALSE(loaded.fish.lists_loaded);
}

// The rows below must follow this order. Counting from 0, surveytypeid is column 4 and
// canhaveinverts column 9, the number seen in the debug output.
const char REGION_HEADINGS[] =
    "regioncode,subregioncode,regionname,subregionname,surveytypeid,surveytypename,hasabundance,"
    "hasfish,hasinverts,canhaveinverts,visible\n";

// Rows for one subregion or subtype can repeat, and the repeats are treated differently: a subtype
// takes its later name, while a subregion keeps its first. The highest subtype id is 5, which
// makes 6 entries, with unused ones left blank. The lists of regions A and B must exist, as they
// are loaded along with this file.
TEST_F(TableTest, RegionInfoBuildsSubregionsAndSubtypes) {
  write_region(dir, "A", "", "");
  write_region(dir, "B", "", "");
  write("region-info.csv", std::string(REGION_HEADINGS) +
                               "A,S2,Alpha,Second,5,Fish,1,1 ,0,0,1\n"
                               "A,S2,Alpha,Second renamed,2,Old,1,1,0,0,0\n"
                               "A,S1,Alpha,First,3,Both,0,1,1,1,1\n"
                               "B,S3,Beta,Hidden only,4,Gone,1,1,0,0,0\n"
                               "A,S1,Alpha,First,3,Both again,1,1,1,1,1\n");
  RegionInfo regions(dir.dir());
  ASSERT_TRUE(regions.is_loaded());
  ASSERT_EQ(regions.subtypes.size(), 6u);
  EXPECT_EQ(regions.subtype(1).id, 0);
  EXPECT_TRUE(regions.subtype(1).name.empty());
  EXPECT_FALSE(regions.subtype(5).has_fish);  // "1 " is not "1"
  EXPECT_EQ(regions.subtype(3).name, "Both again");
  // The ids are kept once per row, so the repeated subtype 3 is listed twice here.
  EXPECT_EQ(regions.subtype_ids_by_subregion.at("S1"), (Values{3, 3}));
  // A subtype that is not visible is left out of the choices but can still be looked up by name
  // among the hidden ones.
  EXPECT_EQ(regions.subtype_choices("S2").labels, (Labels{"Fish"}));
  EXPECT_EQ(regions.subtype_choices("S2").values, (Values{5}));
  EXPECT_EQ(regions.hidden_subtypes("S2").at(2), "Old");
  EXPECT_EQ(regions.subregion_name("S2"), "Second");
  EXPECT_EQ(regions.subregion_code("Second"), "S2");
  EXPECT_EQ(regions.subregion_code("Second renamed"), "");
  EXPECT_EQ(regions.region_code("S3"), "B");
  // S3 has nothing but a hidden subtype, so it is not offered. The labels do not follow the file,
  // where S2 comes first.
  EXPECT_EQ(regions.subregion_choices.labels, (Labels{"First", "Second"}));
  EXPECT_EQ(regions.subregion_choices.values, (Values{0, 0}));
  EXPECT_TRUE(regions.subtype_choices("S3").labels.empty());
  // The subregion still has an entry, an empty one, so looking up its choices finds something.
  EXPECT_EQ(regions.subtype_choices_by_subregion.count("S3"), 1u);
  EXPECT_TRUE(regions.fish_info("B").lists_loaded);
  EXPECT_EQ(regions.fish_info_by_region.size(), 2u);
}

TEST_F(TableTest, RegionInfoDebugLinesFollowTheirThresholds) {
  write_region(dir, "A", "", "");
  // "yes" is not "1", so has_fish reads as 0, and the debug row shows the original text in
  // brackets beside it.
  write("region-info.csv", std::string(REGION_HEADINGS) + "A,S1,Alpha,First,2,Old,1,yes,0,1,0\n");
  const std::string noting = "Noting non-visible survey subtype 2 Old\n";
  const std::string row =
      "Region: A/S1: Old, id = 2, has_abund=1, has_fish=0 (yes), has_inv=0, can_have_inv=1, "
      "vis=0\n";
  const std::string columns = "id 2:\n    canhaveinverts col 9 = \"1\"\n";
  // The levels add up: the note on hidden subtypes appears from 1 on, the row summary is there at
  // 5 and the column dump joins at 10.
  struct {
    int level;
    bool noting, row, columns;
  } cases[] = {{0, false, false, false},
               {1, true, false, false},
               {5, true, true, false},
               {10, true, true, true}};
  for (const auto &c : cases) {
    debug_level = c.level;
    testing::internal::CaptureStdout();
    RegionInfo regions(dir.dir());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(noting) != std::string::npos, c.noting) << c.level << out;
    EXPECT_EQ(out.find(row) != std::string::npos, c.row) << c.level << out;
    EXPECT_EQ(out.find(columns) != std::string::npos, c.columns) << c.level << out;
  }
  debug_level = 0;
}

// A repeated heading maps to a column past the rows; the column dump reads it
// as empty instead of past the row.
TEST_F(TableTest, RegionInfoColumnDumpOfARepeatedHeadingBeyondTheRow) {
  write_region(dir, "A", "", "");
  // Twelve headings stand over eleven values. The second regionname is column 11, while the last
  // value of the row is at position 10.
  write("region-info.csv",
        "regioncode,subregioncode,regionname,subregionname,surveytypeid,surveytypename,"
        "hasabundance,hasfish,hasinverts,canhaveinverts,visible,regionname\n"
        "A,S1,Alpha,First,2,Fish,1,1,0,0,1\n");
  debug_level = 10;
  testing::internal::CaptureStdout();
  RegionInfo regions(dir.dir());
  std::string out = testing::internal::GetCapturedStdout();
  debug_level = 0;
  EXPECT_TRUE(regions.is_loaded()) << out;
  EXPECT_NE(out.find("    regionname col 11 = \"\"\n"), std::string::npos) << out;
}

// The region file itself is fine; the missing family file of region A is enough to make the whole
// table count as not loaded.
TEST_F(TableTest, RegionInfoFailsWithItsRegionLists) {
  write("region-info.csv", std::string(REGION_HEADINGS) + "A,S1,Alpha,First,1,Fish,1,1,0,0,1\n");
  testing::internal::CaptureStdout();
  RegionInfo regions(dir.dir());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Failed to open " + dir.dir() + "A-family-info.csv!\n");
  EXPECT_FALSE(regions.is_loaded());
}

// View ids are list positions, while the choices keep the order of the file. Both S1 rows claim to
// be the default and the later one, 3, wins. S2 has a view but no default, which gives -1, the
// same answer as for the unknown subregion S9.
TEST_F(TableTest, SpeciesViewsAndTheirDefinitions) {
  write_region(dir, "A", "", "");
  write("region-info.csv", std::string(REGION_HEADINGS) +
                               "A,S1,Alpha,First,1,Fish,1,1,0,0,1\n"
                               "A,S2,Alpha,Second,2,Fish,1,1,0,0,1\n");
  write("species-view-definitions.csv",
        "viewid,subregioncode,viewname,isdefault\n"
        "2,S1,Common,1\n3,S1,All,1\n1,S2,Only,0\n");
  write("species-views.csv", "viewid,speciesid,familyid\n2,10,F1\n5,11,F2\n2,10,F3\n");
  // The regions must be loaded before the view definitions, which are added to that object through
  // the pointer.
  RegionInfo regions(dir.dir());
  SpeciesViewInfo definitions(dir.dir(), &regions);
  SpeciesViews views(dir.dir());
  ASSERT_TRUE(definitions.is_loaded());
  ASSERT_TRUE(views.is_loaded());
  const SubregionViews &s1 = regions.subregion_views("S1");
  EXPECT_EQ(s1.default_view, 3);
  EXPECT_EQ(s1.view_choices.labels, (Labels{"Common", "All"}));
  EXPECT_EQ(s1.view_choices.values, (Values{2, 3}));
  EXPECT_EQ(regions.subregion_views("S2").default_view, -1);
  EXPECT_EQ(regions.subregion_views("S9").default_view, -1);
  EXPECT_EQ(definitions.subregion_of_view, (std::vector<std::string>{"", "S2", "S1", "S1"}));

  // The highest view id is 5, so there are 6 entries and the unused ones are empty.
  ASSERT_EQ(views.view_rows.size(), 6u);
  ASSERT_EQ(views.view_members.size(), 6u);
  for (int id : {0, 1, 3, 4}) EXPECT_TRUE(views.view_rows[id].empty()) << id;
  EXPECT_EQ(views.rows_of(2), (std::vector<std::pair<int, std::string>>{{10, "F1"}, {10, "F3"}}));
  // Species 10 is in view 2 under two families. Both rows are kept, but as a member the species
  // counts once.
  EXPECT_EQ(views.view_members[2].size(), 1u);
  EXPECT_TRUE(views.is_member(5, 11));
  EXPECT_EQ(views.subregion_of(5), "");
}

// Ids index lists; a bad one must stop the load with a message naming it.
struct BadIdCase {
  const char *name;
  const char *file;
  std::string contents;
  const char *heading;
  const char *value;
};

// googletest looks for a function of this name to print a parameter, so a failure shows the case's
// name instead of the raw bytes of the struct.
void PrintTo(const BadIdCase &c, std::ostream *out) { *out << c.name; }

class BadIdTest : public testing::TestWithParam<BadIdCase> {};

// Picks the table that reads the case's file. HabitatInfo reads both habitat files, and a file
// name not listed here falls through to the region lists. A new table needs its own branch, or its
// cases would test the wrong loader.
bool construct(const BadIdCase &c, const std::string &dir) {
  std::string name = c.file;
  if (name == "abundance-choices.csv") return AbundanceChoices(dir).is_loaded();
  if (name == "habitat.csv") return HabitatInfo(dir).is_loaded();
  if (name == "habitatregion.csv") return HabitatInfo(dir).is_loaded();
  if (name == "species-views.csv") return SpeciesViews(dir).is_loaded();
  if (name == "region-info.csv") return RegionInfo(dir).is_loaded();
  if (name == "species-view-definitions.csv") {
    // View definitions need a region table to attach to, and the heading-only region-info.csv from
    // the test is enough for that.
    RegionInfo regions(dir);
    return SpeciesViewInfo(dir, &regions).is_loaded();
  }
  RegionFishInfo fish;
  return fish.load_region_lists(dir, "R") == STATUS_OK;
}

TEST_P(BadIdTest, IsAReportedDataFileError) {
  const BadIdCase &c = GetParam();
  TempDir dir;
  // Valid files are written first and the case's file then replaces one of them, so the bad id is
  // the sole reason for a failure. This order matters: writing the case first would lose it.
  write_region(dir, "R", "", "1,Fish,A fish,1,0,0\n");
  dir.write("region-info.csv", std::string(REGION_HEADINGS));
  dir.write("habitatregion.csv", "regioncode,habitat,habitatid\n");
  dir.write("habitat.csv", "habitatid,habitatname,habitatdescr\n");
  std::string path = dir.write(c.file, c.contents);
  // Must exist before the load, as reports made during the load are what the test reads.
  RecordingPresenter presenter;
  testing::internal::CaptureStdout();
  bool loaded = construct(c, dir.dir());
  // Ends the capture; the printed text is not compared here.
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(loaded);
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_EQ(presenter.reports[0].text, "Data file error: " + path + " line 3 has " + c.heading +
                                           " \"" + c.value + "\", which is not an id from 0 to " +
                                           std::to_string(MAX_TABLE_ID));
}

// Negative ids and ids above the bound are both covered. 10000000000 does not even fit a 32-bit
// int, and 1000000 is meant to sit right above the limit. The region row uses code R because the
// test writes lists for that region.
const BadIdCase BAD_IDS[] = {
    {"negative_subtype", "region-info.csv",
     std::string(REGION_HEADINGS) + "R,S,Re,Su,1,F,1,1,0,0,1\nR,S,Re,Su,-4,F,1,1,0,0,1\n",
     "surveytypeid", "-4"},
    {"huge_species", "R-species-info.csv",
     "speciesid,scientificname,commonname,familyid,invertebratetype,rarefishind\n1,a,b,1,0,0\n"
     "10000000000,a,b,1,0,0\n",
     "speciesid", "10000000000"},
    {"just_above_bound_view", "species-views.csv",
     "viewid,speciesid,familyid\n1,1,1\n1000000,1,1\n", "viewid", "1000000"},
    {"negative_view_definition", "species-view-definitions.csv",
     "viewid,subregioncode,viewname,isdefault\n1,S,V,1\n-1,S,V,0\n", "viewid", "-1"},
    {"negative_habitat", "habitat.csv", "habitatid,habitatname,habitatdescr\n1,a,b\n-2,a,b\n",
     "habitatid", "-2"},
    {"huge_habitat_position", "habitatregion.csv",
     "regioncode,habitat,habitatid\nR,1,1\nR,2000000000,1\n", "habitat", "2000000000"},
    {"negative_abundance_subtype", "abundance-choices.csv",
     "responseid,survey_subtype_id,label,abun\n1,1,a,1\n1,-7,a,1\n", "survey_subtype_id", "-7"},
};

INSTANTIATE_TEST_SUITE_P(Tables, BadIdTest, testing::ValuesIn(BAD_IDS),
                         [](const testing::TestParamInfo<BadIdCase> &info) {
                           return std::string(info.param.name);
                         });

// The abundance is a position in the choice list, so it is bounded like an id; otherwise this one
// row would ask for fifty million entries.
TEST_F(TableTest, HugeAbunIsRefused) {
  write("abundance-choices.csv",
        "responseid,survey_subtype_id,label,abun\n1,1,a,1\n2,1,b,50000000\n");
  AbundanceChoices abundance(dir.dir());
  EXPECT_FALSE(abundance.is_loaded());
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_NE(presenter.reports[0].text.find("line 3 has abun \"50000000\""), std::string::npos);
}

// The bound itself is allowed. Position 0 exists as well, so the list has one entry more than
// MAX_TABLE_ID.
TEST_F(TableTest, TheLargestIdLoads) {
  write("species-views.csv",
        "viewid,speciesid,familyid\n" + std::to_string(MAX_TABLE_ID) + ",1,1\n");
  SpeciesViews views(dir.dir());
  EXPECT_TRUE(views.is_loaded());
  EXPECT_EQ(views.view_rows.size(), static_cast<std::size_t>(MAX_TABLE_ID) + 1);
}

}  // namespace

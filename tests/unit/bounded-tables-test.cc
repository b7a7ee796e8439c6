// Tables indexed by an id or a position cost memory by their rows: a small
// file that names very large ids loads in about the memory of the same set
// without them, and reads exactly as the list grown to the largest id would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/debug.h"
#include "core/base/status.h"
#include "core/data/abundance-choices.h"
#include "core/data/data-tables.h"
#include "core/data/habitat-info.h"
#include "core/data/region-info.h"
#include "core/data/species-views.h"
#include "support/peak-memory.h"
#include "support/recording-presenter.h"
#include "support/temp-dir.h"

namespace fs = std::filesystem;

namespace {

using Labels = std::vector<Glib::ustring>;
using Values = std::vector<int>;
using Rows = std::vector<std::pair<int, std::string>>;

// Tables indexed by id therefore report a size of FAR + 1, which is 1,000,000, once this id is in
// them.
constexpr int FAR = 999999;  // the largest id a table takes

// A copy of the small data set with `rows` appended to one of its tables.
std::string crafted_set(const TempDir &dir, const std::string &file, const std::string &rows) {
  const fs::path from = std::string(std::getenv("MAROLA_FIXTURES")) + "/data-sets/small";
  fs::copy(from, dir.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Append mode keeps the fixture's own rows ahead of the new ones. The first new row starts a
  // line of its own provided the fixture file ends in a newline; an empty `rows` leaves the table
  // as copied.
  std::ofstream(dir.file(file), std::ios::app) << rows;
  return dir.dir();
}

// The status starts as an error, so a set that was never loaded cannot pass for a good one.
struct Loaded {
  DataTables tables;
  int status = STATUS_ERROR;
};

// Whatever the loader prints is captured and dropped, which keeps the test log readable. The
// result goes into the caller's object because the tables have to outlive the call for the checks.
void load(const std::string &dir, Loaded &loaded) {
  testing::internal::CaptureStdout();
  loaded.status = loaded.tables.load_data_set(dir);
  testing::internal::GetCapturedStdout();
}

// An 8 KB file of hundreds of regions, each with one far position: lists
// grown to the position took gigabytes.
std::string far_habitat_positions() {
  // PAC is a region of the plain set, so its existing choices must survive beside the far one. The
  // X regions are new: X5, for example, gets habitat 1 at position 999994.
  std::string rows = "PAC," + std::to_string(FAR) + ",7\n";  // a habitat without a record
  for (int i = 0; i < 400; ++i)
    rows += "X" + std::to_string(i) + "," + std::to_string(FAR - i) + ",1\n";
  return rows;
}

// A 9 KB file of hundreds of subtypes, each with the largest abun: lists
// padded to the code took hundreds of megabytes.
std::string far_abundance_codes() {
  // Row i gives subtype 2000 + i a response id of 1000 + i at code 32767. The closing row uses the
  // far id as a subtype with the small code 1, so both the outer table and the inner lists are
  // stretched.
  std::string rows;
  for (int i = 0; i < 600; ++i)
    rows += std::to_string(1000 + i) + "," + std::to_string(2000 + i) + ",Many,32767\n";
  rows += "5000," + std::to_string(FAR) + ",Single,1\n";
  return rows;
}

// One table under test: the file to extend, the rows to add and the expectations. `rows` is a
// function, so the text is built when a test needs it; `name` becomes part of the test's name and
// must be unique and made of letters, digits and underscores.
struct CraftedCase {
  const char *name;
  const char *file;
  std::function<std::string()> rows;
  // What the crafted set shows, beside the set without the rows.
  std::function<void(const DataTables &plain, const DataTables &crafted)> check;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const CraftedCase &c, std::ostream *out) { *out << c.name; }

const CraftedCase CASES[] = {
    {"species", "PAC-species-info.csv",
     [] { return std::to_string(FAR) + ",Sebastes far,Far rockfish,1,0,0\n"; },
     [](const DataTables &plain, const DataTables &crafted) {
       const auto &before = plain.region_info->fish_info("PAC").species;
       const auto &species = crafted.region_info->fish_info("PAC").species;
       // `size` counts positions up to the largest id, while `stored` counts the rows really held:
       // one added row moves the first to 1,000,000 and the second by one.
       EXPECT_EQ(species.size(), FAR + 1u);
       EXPECT_EQ(species.stored(), before.stored() + 1);
       EXPECT_EQ(species[FAR].common_name, "Far rockfish");
       EXPECT_EQ(species[FAR - 1].id, -1);
       // One past the last id must read as an absent species, just like the gap below it.
       EXPECT_EQ(crafted.region_info->fish_info("PAC").species_by_id(FAR + 1).id, -1);
       // Walks every id of the plain table, gaps included, to show that the far row changed no
       // earlier answer.
       for (std::size_t id = 0; id < before.size(); ++id) EXPECT_EQ(species[id].id, before[id].id);
     }},
    {"subtypes", "region-info.csv",
     [] {
       return "PAC,PNW,Pacific Coast,Pacific Northwest," + std::to_string(FAR) +
              ",Far survey,1,1,0,1,1\n";
     },
     [](const DataTables &plain, const DataTables &crafted) {
       const RegionInfo &regions = *crafted.region_info;
       EXPECT_EQ(regions.subtypes.size(), FAR + 1u);
       EXPECT_EQ(regions.subtypes.stored(), plain.region_info->subtypes.stored() + 1);
       EXPECT_EQ(regions.subtype(FAR).name, "Far survey");
       // A missing subtype reads as id 0 with an empty name, unlike a missing species, whose id is
       // -1.
       EXPECT_EQ(regions.subtype(FAR - 1).id, 0);
       EXPECT_TRUE(regions.subtype(FAR - 1).name.empty());
       // The expected menu is the plain set's own with the far subtype at its end, so the check
       // keeps holding if the fixture gains subtypes.
       Values values = plain.region_info->subtype_choices("PNW").values;
       values.push_back(FAR);
       EXPECT_EQ(regions.subtype_choices("PNW").values, values);
     }},
    {"habitats", "habitat.csv", [] { return std::to_string(FAR) + ",Far habitat,Deep water\n"; },
     [](const DataTables &plain, const DataTables &crafted) {
       const HabitatInfo &habitats = *crafted.habitat_info;
       EXPECT_EQ(habitats.habitat_names.size(), FAR + 1u);
       EXPECT_EQ(habitats.habitat_descriptions.size(), FAR + 1u);
       EXPECT_EQ(habitats.habitat_names.stored(), plain.habitat_info->habitat_names.stored() + 1);
       EXPECT_EQ(habitats.habitat_names[FAR], "Far habitat");
       EXPECT_EQ(habitats.habitat_descriptions[FAR], "Deep water");
       EXPECT_EQ(habitats.habitat_names[FAR - 1], "");
     }},
    {"habitat_positions", "habitatregion.csv", far_habitat_positions,
     [](const DataTables &plain, const DataTables &crafted) {
       const HabitatInfo &habitats = *crafted.habitat_info;
       const HabitatPositions &x5 = habitats.habitats_by_region.at("X5");
       // The far position is 999994, hence a size of 999995 with a single stored entry; the
       // positions below it read as -1.
       EXPECT_EQ(x5.size(), FAR - 5 + 1u);
       EXPECT_EQ(x5.stored(), 1u);
       EXPECT_EQ(x5[0], -1);
       EXPECT_EQ(x5[FAR - 5], 1);
       EXPECT_EQ(habitats.habitat_choices_by_region.at("X5").values, (Values{FAR - 5}));
       EXPECT_EQ(habitats.habitat_choices_by_region.at("X5").labels, (Labels{"Kelp forest"}));
       // A habitat id without a record is still offered, named by its id.
       ChoiceList pac = plain.habitat_info->habitat_choices_by_region.at("PAC");
       pac.labels.push_back("Habitat 7");
       // The choice's value is the position in the region's list, not the habitat id: label
       // "Habitat 7" goes with value 999999.
       pac.values.push_back(FAR);
       EXPECT_EQ(habitats.habitat_choices_by_region.at("PAC").labels, pac.labels);
       EXPECT_EQ(habitats.habitat_choices_by_region.at("PAC").values, pac.values);
     }},
    {"abundance_codes", "abundance-choices.csv", far_abundance_codes,
     [](const DataTables &, const DataTables &crafted) {
       const AbundanceChoices &abundance = *crafted.abundance_choices;
       EXPECT_EQ(abundance.choices_by_subtype.size(), FAR + 1u);
       const AbundanceChoiceList &list = abundance.choices(2000);
       // The size is the highest code plus one, 32767 + 1. A shorter list ends the check here,
       // before the reads at 32767 below.
       ASSERT_EQ(list.size(), 32768u);
       EXPECT_EQ(list.stored(), 2u);  // "None" and the row
       EXPECT_EQ(list[0].label, "None");
       EXPECT_EQ(list[5].label, "Oops");
       EXPECT_EQ(list[5].response_id, -1);
       EXPECT_EQ(list[32767].label, "Many");
       EXPECT_EQ(list[32767].response_id, 1000);
       EXPECT_EQ(abundance.choices(FAR).size(), 2u);
       EXPECT_EQ(abundance.choices(FAR - 1).size(), 0u);
       // Its menu holds its rows, not 32,766 "Oops" items; a real list keeps its gaps.
       const std::vector<AbundanceChoice> menu = menu_choices(list);
       ASSERT_EQ(menu.size(), 2u);
       EXPECT_EQ(menu[1].label, "Many");
       // The constructor argument is what the gaps read as. "None" takes position 0 and slot 3
       // stretches the list to four, leaving 1 and 2 as gaps. Here menu_choices gives all four
       // positions, whereas the list of 32768 above gave its two rows.
       AbundanceChoiceList gappy(AbundanceChoices::oops());
       gappy.push_back({-1, 0, "None"});
       gappy.slot(3) = {7, 3, "Three"};
       const std::vector<AbundanceChoice> shown = menu_choices(gappy);
       ASSERT_EQ(shown.size(), 4u);
       EXPECT_EQ(shown[1].label, "Oops");
       EXPECT_EQ(shown[3].label, "Three");
     }},
    {"views", "species-views.csv", [] { return std::to_string(FAR) + ",1,1\n"; },
     [](const DataTables &plain, const DataTables &crafted) {
       const SpeciesViews &views = *crafted.species_views;
       EXPECT_EQ(views.view_rows.size(), FAR + 1u);
       EXPECT_EQ(views.view_members.size(), FAR + 1u);
       EXPECT_EQ(views.view_rows.stored(), plain.species_views->view_rows.stored() + 1);
       EXPECT_EQ(views.view_members.stored(), plain.species_views->view_members.stored() + 1);
       // The added row reads back as species 1 with the text "1" and also has to show up in the
       // membership table, which is kept beside the rows.
       EXPECT_EQ(views.rows_of(FAR), (Rows{{1, "1"}}));
       EXPECT_TRUE(views.is_member(FAR, 1));
       EXPECT_TRUE(views.view_rows[FAR - 1].empty());
       EXPECT_EQ(views.rows_of(1), plain.species_views->rows_of(1));
     }},
    {"view_definitions", "species-view-definitions.csv",
     [] { return std::to_string(FAR) + ",PNW,Far view,0\n"; },
     [](const DataTables &plain, const DataTables &crafted) {
       const SpeciesViews &views = *crafted.species_views;
       EXPECT_EQ(views.view_subregions.size(), FAR + 1u);
       EXPECT_EQ(views.view_subregions.stored(), plain.species_views->view_subregions.stored() + 1);
       EXPECT_EQ(views.subregion_of(FAR), "PNW");
       EXPECT_EQ(views.subregion_of(FAR - 1), "");
       // The far definition is expected in the region tables too, as the last label among PNW's
       // views, so this case covers two tables fed by one file.
       Labels labels = plain.region_info->subregion_views("PNW").view_choices.labels;
       labels.push_back("Far view");
       EXPECT_EQ(crafted.region_info->subregion_views("PNW").view_choices.labels, labels);
     }},
};

// Each case runs in both tests below. The presenter is a member, so it is installed before the
// test body loads anything and the previous one returns when the fixture is destroyed.
class CraftedTableTest : public testing::TestWithParam<CraftedCase> {
 protected:
  void SetUp() override { debug_level = 0; }
  RecordingPresenter presenter;
};

TEST_P(CraftedTableTest, ReadsAsTheGrownList) {
  const CraftedCase &c = GetParam();
  TempDir plain_dir, crafted_dir;
  Loaded plain, crafted;
  // The plain set goes through the same copying with no rows added, so the appended text is the
  // one difference between the two loads.
  load(crafted_set(plain_dir, c.file, ""), plain);
  load(crafted_set(crafted_dir, c.file, c.rows()), crafted);
  // The checks follow pointers inside the tables, so a failed load has to end the test before
  // them.
  ASSERT_EQ(plain.status, STATUS_OK);
  ASSERT_EQ(crafted.status, STATUS_OK);
  EXPECT_TRUE(presenter.reports.empty());
  c.check(plain.tables, crafted.tables);
}

TEST_P(CraftedTableTest, LoadsInTheMemoryOfTheSetWithoutIt) {
  const CraftedCase &c = GetParam();
  TempDir plain_dir, crafted_dir;
  // Both folders are prepared before any measuring, which keeps the copying out of the measured
  // work.
  const std::string plain_set = crafted_set(plain_dir, c.file, "");
  const std::string crafted = crafted_set(crafted_dir, c.file, c.rows());
  // Returns a closure with its own copy of the path. The tables are built inside it, so their
  // memory falls within the measured run; `_exit` reports a failed load without running the test
  // program's exit handlers.
  auto load_in_child = [](const std::string &dir) {
    return [dir] {
      Loaded loaded;
      load(dir, loaded);
      if (loaded.status != STATUS_OK) _exit(2);
    };
  };
  // The plain load serves as the baseline: subtracting it takes out what the process and the small
  // set cost anyway, leaving the cost of the added rows.
  const long plain_kib = peak_kib_of(load_in_child(plain_set));
  const long crafted_kib = peak_kib_of(load_in_child(crafted));
  ASSERT_GT(plain_kib, 0);
  ASSERT_GT(crafted_kib, 0) << "the crafted set did not load";
  // The rows themselves take a few KiB; a list grown to the far id, megabytes.
  EXPECT_LT(crafted_kib - plain_kib, 8 * 1024) << "plain " << plain_kib << " KiB, crafted "
                                               << crafted_kib << " KiB";
}

// Uses the case name as the suffix, giving names such as
// Tables/CraftedTableTest.ReadsAsTheGrownList/views that can be filtered on.
INSTANTIATE_TEST_SUITE_P(Tables, CraftedTableTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<CraftedCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace

/*
 * Drives the CSV reader with small files and checks what reaches the table, what is printed and
 * what is reported. A recording table derives from the reader: read_csv hands it the headings
 * first, then each row, and at last an empty row that marks the end of the data. The fixture
 * supplies a temporary folder, a table and a presenter that collects reports. Failures end the
 * read early, so the tests also look at which rows arrived before and whether the end was
 * signalled.
 */
#include "core/data/from-csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/status.h"
#include "support/recording-presenter.h"
#include "support/temp-dir.h"

namespace {

// The null pointer ends the list, which is passed on without a length.
const char *const REQUIRED[] = {"id", "name", nullptr};

// A table that keeps what the reader hands it.
class RecordingTable : public FromCSV {
 public:
  // Returns the status of map_headings unchanged, so a missing heading stops the read before any
  // row arrives.
  int handle_headings(const CsvRow &row) override {
    heading_calls++;
    return map_headings(row, REQUIRED);
  }
  int handle_row(const CsvRow &row) override {
    // An empty row is the signal that the data has ended and not a row of the file, so it is
    // counted but not kept.
    if (row.empty()) {
      end_calls++;
      return STATUS_OK;
    }
    // The cells are copied into strings that the table owns, so tests can look at them after the
    // read is over. This happens before the failure status below, so a refused row is recorded
    // too.
    rows.emplace_back(row.begin(), row.end());
    ids.emplace_back(value(row, "id"));
    lines.push_back(line_number);
    return fail_on_row ? 5 : STATUS_OK;
  }
  // Counts distinct headings: a repeated one takes no second entry.
  std::size_t columns() const { return column_of.size(); }

  int heading_calls = 0;
  int end_calls = 0;
  bool fail_on_row = false;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> ids;
  std::vector<int> lines;
};

struct Read {
  int status;
  std::string out;
};

// The status is fetched before the captured output, so the output covers the whole read.
Read read(RecordingTable &table, const std::string &path) {
  testing::internal::CaptureStdout();
  int status = table.read_csv(path);
  return {status, testing::internal::GetCapturedStdout()};
}

class FromCsvTest : public testing::Test {
 protected:
  Read read_text(const std::string &contents) {
    return read(table, dir.write("table.csv", contents));
  }
  TempDir dir;
  RecordingTable table;
  // The table is never given this object; reports reach it simply because it exists while the file
  // is read.
  RecordingPresenter presenter;
};

TEST_F(FromCsvTest, EmptyFileOrBlankLinesLoadWithNoRows) {
  for (const char *contents : {"", "\n\n", "\r\n\n"}) {
    // The counters only grow, so each content needs a new table.
    RecordingTable fresh;
    Read r = read(fresh, dir.write("blank.csv", contents));
    EXPECT_EQ(r.status, STATUS_OK) << contents;
    EXPECT_EQ(fresh.heading_calls, 0);
    EXPECT_EQ(fresh.end_calls, 1);
  }
}

TEST_F(FromCsvTest, HeadingsOnlyStillEndsTheData) {
  Read r = read_text("id,name\n");
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(table.end_calls, 1);
}

TEST_F(FromCsvTest, RowsAndLineNumbersCountEmptyLines) {
  Read r = read_text("\nid,name\r\n1,one\n\n2,two");
  ASSERT_EQ(r.status, STATUS_OK);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0], (std::vector<std::string>{"1", "one"}));
  EXPECT_EQ(table.rows[1], (std::vector<std::string>{"2", "two"}));
  EXPECT_EQ(table.lines, (std::vector<int>{3, 5}));
}

TEST_F(FromCsvTest, WrongColumnCountIsReportedWithTheLineNumber) {
  std::string path = dir.write("table.csv", "id,name\n1,one\n\n2,two,extra\n3,three\n");
  Read r = read(table, path);
  EXPECT_EQ(r.status, STATUS_ERROR);
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_EQ(presenter.reports[0].text,
            "Data file error: " + path + " line 4 has 3 columns rather than 2");
  EXPECT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.end_calls, 0);
}

// Headings must match exactly: "ID" differs in case and "Name " by a trailing space. Both are
// named, in the order of REQUIRED.
TEST_F(FromCsvTest, EveryMissingHeadingIsNamed) {
  Read r = read_text("ID,Name ,other\n1,a,b\n");
  EXPECT_EQ(r.status, STATUS_MISSING_HEADING);
  EXPECT_EQ(r.out, "missing heading \"id\"\nmissing heading \"name\"\n");
  EXPECT_TRUE(table.rows.empty());
  EXPECT_EQ(table.end_calls, 0);
}

// The three bytes of the mark stay in front of "id", so that heading is not recognised, while
// "name" is.
TEST_F(FromCsvTest, ByteOrderMarkBelongsToTheFirstHeading) {
  Read r = read_text("\xEF\xBB\xBFid,name\n");
  EXPECT_EQ(r.status, STATUS_MISSING_HEADING);
  EXPECT_EQ(r.out, "missing heading \"id\"\n");
}

// Three headings give two distinct names, so the width expected of a row is 2 and the row with
// three cells fails.
TEST_F(FromCsvTest, DuplicatedHeadingFailsEveryRow) {
  Read r = read_text("id,name,id\n1,a,1\n");
  EXPECT_EQ(table.columns(), 2u);
  EXPECT_EQ(r.status, STATUS_ERROR);
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_NE(presenter.reports[0].text.find("line 2 has 3 columns rather than 2"),
            std::string::npos);
}

// The repeated heading's column lies beyond rows of the mapped width.
TEST_F(FromCsvTest, RepeatedHeadingBeyondTheRowReadsEmpty) {
  // The row has the expected two cells and passes. "id" maps to its last occurrence, the third
  // column, so its value is empty and not the 1 in the first cell.
  Read r = read_text("id,name,id\n1,a\n");
  EXPECT_EQ(r.status, STATUS_OK);
  ASSERT_EQ(table.ids.size(), 1u);
  EXPECT_EQ(table.ids[0], "");
}

// One carriage return belongs to the line ending, the other is left over. The line is therefore
// not blank and not skipped, yet it yields no columns.
TEST_F(FromCsvTest, StrayCarriageReturnLineHasNoValues) {
  Read r = read_text("id,name\n\r\r\n1,a\n");
  EXPECT_EQ(r.status, STATUS_ERROR);
  ASSERT_EQ(presenter.reports.size(), 1u);
  EXPECT_NE(presenter.reports[0].text.find("line 2 has 0 columns rather than 2"),
            std::string::npos);
}

// Text after the closing quote breaks the quoting. The cell is kept as written, quotes included,
// and the read goes on.
TEST_F(FromCsvTest, BotchedQuotingIsNamedAndKept) {
  std::string path = dir.write("table.csv", "id,name\n1,\"Bob\"s\n");
  Read r = read(table, path);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(r.out, path + " line 2 column 2 has botched quoting: \"Bob\"s\n");
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][1], "\"Bob\"s");
}

TEST_F(FromCsvTest, InvalidUtf8BecomesReplacementCharacters) {
  // A lone E9 byte is not valid UTF-8; it is replaced by U+FFFD, whose encoding is EF BF BD.
  std::string path = dir.write("table.csv", "id,name\n1,caf\xE9\n");
  Read r = read(table, path);
  EXPECT_EQ(r.status, STATUS_OK);
  EXPECT_EQ(r.out, path + " line 2 is not valid UTF-8; its bad bytes read as \"\xEF\xBF\xBD\"\n");
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0][1], "caf\xEF\xBF\xBD");
  EXPECT_TRUE(Glib::ustring(table.rows[0][1]).validate());
}

TEST_F(FromCsvTest, NulBytesAreBadBytesToo) {
  // The length is given because the string would otherwise end at the NUL. 13 bytes are the 8 of
  // the heading line and the 5 of the row, without its final line break.
  Read r = read_text(std::string("id,name\n1,a\0b\n", 13));
  EXPECT_EQ(r.status, STATUS_OK);
  ASSERT_EQ(table.rows.size(), 1u);
  // The literal is split because b is a hex digit and would be taken into the escape before it.
  EXPECT_EQ(table.rows[0][1],
            "a\xEF\xBF\xBD"
            "b");
}

// The table's own status 5 comes back from read_csv, and the second row is never handed over.
TEST_F(FromCsvTest, TableFailureStatusPassesThrough) {
  table.fail_on_row = true;
  Read r = read_text("id,name\n1,a\n2,b\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(table.rows.size(), 1u);
}

TEST_F(FromCsvTest, UnreadableFileIsNamed) {
  // The second path is a folder, which must fail in the same way as a file that is not there.
  for (const std::string &path : {dir.file("missing.csv"), dir.path}) {
    RecordingTable fresh;
    Read r = read(fresh, path);
    EXPECT_EQ(r.status, STATUS_ERROR);
    EXPECT_EQ(r.out, "Failed to open " + path + "!\n");
    EXPECT_EQ(fresh.end_calls, 0);
  }
}

TEST(LeadingInt, ReadsLikeAtoiWithoutOverflow) {
  // Values out of range stop at the limits of int, so 99999999999 gives 2147483647. The lowest int
  // is written as a subtraction because 2147483648 itself does not fit an int.
  struct {
    const char *text;
    int value;
  } cases[] = {{"42", 42},
               {" 7x", 7},
               {"-3", -3},
               {"+5", 5},
               {"", 0},
               {"abc", 0},
               {"1 ", 1},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const auto &c : cases) EXPECT_EQ(leading_int(c.text), c.value) << c.text;
}

}  // namespace

// The diver's records: earlier uploads of a dive, the remembered member and
// the typed cells of an exported table.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/app/remembered-member.h"
#include "core/export/table-writer.h"
#include "core/net/upload-history.h"
#include "core/net/upload-receipt.h"
#include "support/temp-dir.h"

namespace {

// ---- file names of a dive ----

struct NameCase {
  const char *name;
  const char *file_name;
  bool matches;
};

class DiveFileName : public testing::TestWithParam<NameCase> {};

// Member 123, 2018-07-04, 09:00, zone 331.
TEST_P(DiveFileName, MayNameTheDive) {
  // The parts stand in the order member, date, time and zone, written as they appear in a file
  // name.
  const DiveKey dive{"123", "20180704", "0900", "331"};
  EXPECT_EQ(file_name_may_be_dive(GetParam().file_name, dive), GetParam().matches);
}

// Beside the exact name, two variations still match: a counter after the zone (-2) and another
// place code (CD for AB), so the place takes no part in the comparison. A different zone, time,
// day or member rules the dive out, and so does a missing member or zone when the dive itself has
// one. The last row is a file that does not have the shape of a survey name at all.
INSTANTIATE_TEST_SUITE_P(
    Table, DiveFileName,
    testing::Values(NameCase{"same", "123-AB-20180704-0900-331.MAROLA-Survey", true},
                    NameCase{"counted", "123-AB-20180704-0900-331-2.MAROLA-Survey", true},
                    NameCase{"other_place", "123-CD-20180704-0900-331.MAROLA-Survey", true},
                    NameCase{"other_zone", "123-AB-20180704-0900-332.MAROLA-Survey", false},
                    NameCase{"other_time", "123-AB-20180704-1000-331.MAROLA-Survey", false},
                    NameCase{"other_day", "123-AB-20180705-0900-331.MAROLA-Survey", false},
                    NameCase{"other_member", "12-AB-20180704-0900-331.MAROLA-Survey", false},
                    NameCase{"no_member", "AB-20180704-0900-331.MAROLA-Survey", false},
                    NameCase{"no_zone", "123-AB-20180704-0900.MAROLA-Survey", false},
                    NameCase{"not_a_survey", "upload-receipts.csv", false}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// A lone number after the time is the zone or the counter.
TEST(DiveFileName, ALoneNumberMayBeTheCounter) {
  // With no zone in the dive, the final 1 can be read as a counter, so the name still fits.
  EXPECT_TRUE(file_name_may_be_dive("AB-20180704-0900-1.MAROLA-Survey",
                                    DiveKey{"", "20180704", "0900", ""}));
  // Here the same 1 equals the dive's zone. The member is empty in both dives, and the name leaves
  // it out too.
  EXPECT_TRUE(file_name_may_be_dive("AB-20180704-0900-1.MAROLA-Survey",
                                    DiveKey{"", "20180704", "0900", "1"}));
}

// ---- earlier uploads ----

const char *const RECEIPT_HEADING =
    "time,file_name,server,result,http_status,success_header,error_header,message\r\n";

// Gives each test a temporary survey folder of its own, with the two subfolders that the history
// looks at or that surveys wait in. Tests add files by relative name, then build an UploadHistory
// on dir.path.
class EarlierUploads : public testing::Test {
 protected:
  // Both subfolders exist before a test writes a survey below them. Mode 0700 keeps them to the
  // current user.
  void SetUp() override {
    for (const char *folder : {"Ready To Upload", "Uploaded"})
      g_mkdir(dir.file(folder).c_str(), 0700);
  }
  // Writes a survey and returns its path. Only member, day and zone vary; the rest is fixed at
  // July 2018, start 9, place AB. So "123", 4 and "331" give the dive that file names spell 123,
  // 20180704, 0900 and 331. The member is padded with spaces, which must not stop it from matching
  // the unpadded 123 of a receipt's file name.
  std::string survey(const std::string &name, const char *member, int mday, const char *zone) {
    return dir.write(name,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<MAROLA-Survey version=\"1.0\"><survey><member_id> " +
                         std::string(member) +
                         " </member_id><subregion>AB</subregion><year>2018</year>"
                         "<month>7</month><mday>" +
                         std::to_string(mday) +
                         "</mday><dive_start>9</dive_start>"
                         "<zonecode>" +
                         zone + "</zonecode></survey></MAROLA-Survey>\n");
  }
  TempDir dir;
};

// None of these file names carries dive details, so the match has to come from the contents of the
// files. The survey of day 5 is there to show that sharing member and zone is not enough.
TEST_F(EarlierUploads, ASurveyInUploadedWithTheSameDiveIsFound) {
  const std::string ready = survey("Ready To Upload/again.MAROLA-Survey", "123", 4, "331");
  survey("Uploaded/first.MAROLA-Survey", "123", 4, "331");
  survey("Uploaded/other-day.MAROLA-Survey", "123", 5, "331");
  // The receipt names the found file and supplies the day: its time 2026-12-18T21:04:05+01:00 is
  // expected back as 2026-12-18.
  dir.write("upload-receipts.csv",
            std::string(RECEIPT_HEADING) +
                "2026-12-18T21:04:05+01:00,first.MAROLA-Survey,http://h/,uploaded,201,1,,\r\n");
  const auto earlier = UploadHistory(dir.path).earlier_upload(ready);
  ASSERT_TRUE(earlier.has_value());
  EXPECT_EQ(earlier->file_name, "first.MAROLA-Survey");
  EXPECT_EQ(earlier->date, "2026-12-18");
  // Day 6 fits neither uploaded survey, and the receipt's file name tells nothing about a dive, so
  // there is no earlier upload to report.
  EXPECT_FALSE(UploadHistory(dir.path)
                   .earlier_upload(survey("Ready To Upload/new.MAROLA-Survey", "123", 6, "331"))
                   .has_value());
}

struct ReceiptCase {
  const char *name;
  // Goes into the receipt's result column as it stands.
  const char *outcome;
  bool found;
};

// Takes the folders and survey() from EarlierUploads and adds a parameter, so each outcome runs
// against a fresh folder.
class ReceiptOutcome : public EarlierUploads, public testing::WithParamInterface<ReceiptCase> {};

// A receipt counts when the server took the survey or may have taken it;
// the file it names is gone from "Uploaded".
TEST_P(ReceiptOutcome, CountsWhenTheServerMayHoldTheSurvey) {
  // "Uploaded" stays empty in this test, which leaves the receipt as the only trace of the earlier
  // dive.
  const std::string ready = survey("Ready To Upload/again.MAROLA-Survey", "123", 4, "331");
  // The dive can be known only from the file name in the receipt: 123, 20180704, 0900 and 331
  // agree with the survey just written. The status is 0 and the headers are empty, so the result
  // word alone decides whether the receipt counts.
  dir.write("upload-receipts.csv", std::string(RECEIPT_HEADING) +
                                       "2026-12-17T08:00:00+01:00,123-AB-20180704-0900-331."
                                       "MAROLA-Survey,http://h/," +
                                       GetParam().outcome + ",0,,,\r\n");
  const auto earlier = UploadHistory(dir.path).earlier_upload(ready);
  EXPECT_EQ(earlier.has_value(), GetParam().found);
  // The failed case has no value to look into; reading the date without this check would
  // dereference an empty optional.
  if (earlier) {
    EXPECT_EQ(earlier->date, "2026-12-17");
  }
}

// The cut-off case uses the program's own constant, so the test follows the word that the receipts
// are written with.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiptOutcome,
    testing::Values(ReceiptCase{"accepted", "uploaded", true},
                    ReceiptCase{"failed", "failed", false},
                    ReceiptCase{"cut_off_after_sending", RECEIPT_MAYBE_RECEIVED, true}),
    [](const testing::TestParamInfo<ReceiptCase> &info) { return std::string(info.param.name); });

TEST(AlreadyUploadedQuestion, NamesTheDayAndTheFile) {
  EXPECT_EQ(already_uploaded_question({"2026-12-18", "a.MAROLA-Survey"}),
            "This dive was already uploaded on 2026-12-18 (a.MAROLA-Survey). Upload it again?");
}

// ---- the remembered member ----

TEST(RememberedMember, IsWrittenForTheUserOnlyAndReadBack) {
  // The path lies in a subfolder that this test does not create itself; writing the member has to
  // succeed all the same.
  TempDir dir;
  const std::string path = dir.file("MAROLA-Survey/member.ini");
  // Brackets and an equals sign have a meaning of their own in an ini file, and ñ takes two bytes
  // in UTF-8. The name must come back unchanged in spite of them.
  write_remembered_member(path, {"123", "Peña [Jr] = x"});
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // st_mode also holds the file type, so the mask keeps just the permission bits. 0600 lets the
  // owner read and write and gives group and others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto member = read_remembered_member(path);
  ASSERT_TRUE(member.has_value());
  EXPECT_EQ(member->member_id, "123");
  EXPECT_EQ(member->last_name, "Peña [Jr] = x");
  // A file that does not exist simply means that no member is remembered.
  EXPECT_FALSE(read_remembered_member(dir.file("none.ini")).has_value());
}

struct BadFileCase {
  const char *name;
  // A std::string rather than a plain pointer, because two of the cases build long contents by
  // repeating a character.
  std::string contents;
};

class RememberedMemberFile : public testing::TestWithParam<BadFileCase> {};

// A bad file must yield no member and exactly one line on stderr, whatever is wrong with it.
TEST_P(RememberedMemberFile, IsIgnoredWithOneLine) {
  TempDir dir;
  const std::string path = dir.write("member.ini", GetParam().contents);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(read_remembered_member(path).has_value());
  const std::string err = testing::internal::GetCapturedStderr();
  // rfind with position 0 can match only at the very start, so 0 means that the message begins
  // with this text and the path. The reason after the colon is left open, since it differs from
  // case to case.
  EXPECT_EQ(err.rfind("Ignoring the remembered member in " + path + ": ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Besides a file that cannot be parsed and one without the member's group, the table has values
// that parse but are refused: an id of 100000 digits, a name of 300 characters and an id with a
// control character. For the last one the doubled backslash puts a backslash and an n in the file,
// so the entry stays on one line and the line break appears only when the escape is read.
INSTANTIATE_TEST_SUITE_P(
    Table, RememberedMemberFile,
    testing::Values(BadFileCase{"damaged", "\x01\xff garbage [[[\n"},
                    BadFileCase{"huge", "[Member]\nmember_id=" + std::string(100000, '1') + "\n"},
                    BadFileCase{"long_name",
                                "[Member]\nmember_id=1\nlast_name=" + std::string(300, 'x') + "\n"},
                    BadFileCase{"control_characters",
                                "[Member]\nmember_id=1\\n2\nlast_name=Diver\n"},
                    BadFileCase{"no_member", "[Other]\nkey=value\n"}),
    [](const testing::TestParamInfo<BadFileCase> &info) { return std::string(info.param.name); });

// The link points to a well-formed member file, so a refusal can come only from its being a link.
TEST(RememberedMember, ALinkOrAFolderIsNotFollowed) {
  TempDir dir;
  write_remembered_member(dir.file("real.ini"), {"1", "Diver"});
  // Asserted, because without the link the next check would pass merely for want of a file.
  ASSERT_EQ(symlink(dir.file("real.ini").c_str(), dir.file("member.ini").c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(read_remembered_member(dir.file("member.ini")).has_value());
  g_mkdir(dir.file("folder.ini").c_str(), 0700);
  EXPECT_FALSE(read_remembered_member(dir.file("folder.ini")).has_value());
  // Something must have been said about the refusals; the wording is not pinned here.
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

// Remembering is on unless the variable says otherwise: "1" and an unset variable both leave it
// on. "OFF" in capitals counts as well as the lower-case words.
TEST(RememberedMember, TheSettingTurnsItOff) {
  for (const char *off : {"0", "no", "OFF", "false"}) {
    g_setenv(REMEMBER_MEMBER_VARIABLE, off, TRUE);
    EXPECT_FALSE(remembering_member()) << off;
  }
  g_setenv(REMEMBER_MEMBER_VARIABLE, "1", TRUE);
  EXPECT_TRUE(remembering_member());
  // Unsetting also clears the variable for the tests that run after this one in the same process.
  g_unsetenv(REMEMBER_MEMBER_VARIABLE);
  EXPECT_TRUE(remembering_member());
}

// ---- typed cells ----

struct CellCase {
  const char *name;
  const char *text;
  // The kind expected from number_cell; the next field is the one expected from date_cell for the
  // same text.
  TableCell::Kind number_kind;
  TableCell::Kind date_kind;
};

class TypedCell : public testing::TestWithParam<CellCase> {};

// Only what reads back the same becomes a number or a date; the CSV text is
// always the text as given.
TEST_P(TypedCell, IsANumberOrADateOnlyWhenNothingIsLost) {
  EXPECT_EQ(number_cell(GetParam().text).kind, GetParam().number_kind);
  EXPECT_EQ(date_cell(GetParam().text).kind, GetParam().date_kind);
  // The text must survive even where the kind is NUMBER, so an export as plain text loses nothing.
  EXPECT_EQ(number_cell(GetParam().text).text, GetParam().text);
}

// As numbers, "007" would read back as 7 and "1e3" as 1000, so both stay text. The 17 digits
// exceed what a double holds exactly: 12345678901234567 would become 12345678901234568. For dates
// the shape alone is not enough, as month 13 shows, and a year with a month lacks its day.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedCell,
    testing::Values(CellCase{"integer", "331", TableCell::NUMBER, TableCell::TEXT},
                    CellCase{"negative", "-2", TableCell::NUMBER, TableCell::TEXT},
                    CellCase{"decimal", "23.5", TableCell::NUMBER, TableCell::TEXT},
                    CellCase{"zero", "0", TableCell::NUMBER, TableCell::TEXT},
                    CellCase{"leading_zero", "007", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"exponent", "1e3", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"words", "12 m", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"formula", "=1+2", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"empty", "", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"too_long", "12345678901234567", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"date", "2018-07-04", TableCell::TEXT, TableCell::DATE},
                    CellCase{"year_and_month", "2018-07", TableCell::TEXT, TableCell::TEXT},
                    CellCase{"month_13", "2018-13-04", TableCell::TEXT, TableCell::TEXT}),
    [](const testing::TestParamInfo<CellCase> &info) { return std::string(info.param.name); });

}  // namespace

/*
 * Tests the download, unpacking and replacement of a data set against a local test server, with
 * `TestLoader` in place of the program's loader. Each `DataInstall` test starts with an old set in
 * `local` and a newer one in `served`. `install` passes both the server's address and the loader
 * to `download_and_install`, which asks the loader to check the unpacked set, puts it in place and
 * has it reloaded. The tests then compare the returned status, the single report and the files
 * left in `local`; after a refusal the old set must be there untouched. The last tests cover the
 * unpack command by itself.
 */
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "../support/recorded-reports.h"
#include "../support/survey-server.h"
#include "core/base/status.h"
#include "core/net/data-install.h"
#include "core/net/unpack.h"

namespace {

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// `extra_file` marks a set: a file that only one set has shows later whether that folder was kept,
// replaced as a whole or merged with another.
std::string make_data_set(const std::string &parent, const std::string &timestamp,
                          const std::string &extra_file = "") {
  std::string dir = parent + "/data-files";
  g_mkdir_with_parents(dir.c_str(), 0755);
  write_test_file(dir + "/data-file-info.txt",
                  "version=1\ntimestamp=" + timestamp + "\nupdated=day " + timestamp + "\n");
  write_test_file(dir + "/region-info.csv", "code,name\nBZ,Belize\n");
  if (!extra_file.empty()) write_test_file(dir + "/" + extra_file, "kept?\n");
  return dir;
}

// Gives an empty string when there is no timestamp entry, which `TestLoader::check` takes as a set
// that does not load.
std::string timestamp_in(const std::string &data_dir) {
  std::string text = read_test_file(data_dir + "/data-file-info.txt");
  auto at = text.find("timestamp=");
  if (at == std::string::npos) return "";
  // Skips the 10 characters of "timestamp=". In "version=1\ntimestamp=20200301\n" the entry is
  // found at 10, the value starts at 20 and the line ends at 28, so 8 characters are taken.
  // Without a line end the rest of the text is taken.
  at += 10;
  return text.substr(at, text.find('\n', at) - at);
}

// Returns void because the ASSERT macros leave the function with a plain return.
void run(const std::vector<std::string> &argv) {
  std::vector<gchar *> args;
  // GLib wants a null-terminated array of non-const pointers; these point into `argv`, which
  // outlives the call.
  for (auto &arg : argv) args.push_back(const_cast<gchar *>(arg.c_str()));
  args.push_back(nullptr);
  gint status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                           nullptr, nullptr, &status, nullptr));
  ASSERT_EQ(0, status) << argv[0];
}

// Stands in for the program's loader: a set loads when it has a timestamp.
struct TestLoader : DataSetLoader {
  explicit TestLoader(const std::string &local_dir) : local_dir(local_dir) {}
  // Records the folder before judging it, so a test can tell both whether the check was reached
  // and which folder it was given.
  bool check(const std::string &dir) override {
    checked.push_back(dir);
    return accept_check && !timestamp_in(dir).empty();
  }
  // Reads the set from its final place, so it sees the new timestamp only if the swap came first.
  // A refused reload leaves `loaded` empty, which `expect_old_set_kept` relies on.
  int reload() override {
    if (!accept_reload) return STATUS_ERROR;
    loaded = timestamp_in(local_dir + "/data-files");
    if (!keeps_own_set) in_use = loaded;
    return STATUS_OK;
  }
  std::string in_use_timestamp() override { return in_use; }
  std::string local_dir;
  // The same timestamp as the set `SetUp` puts into `local`, so the served 20200301 counts as
  // newer.
  std::string in_use = "20190103";
  // A program whose own set is newer goes on using it after the install.
  bool keeps_own_set = false;
  bool accept_check = true, accept_reload = true;
  std::vector<std::string> checked;
  std::string loaded;
};

class DataInstall : public testing::Test {
 protected:
  void SetUp() override {
    served = make_test_dir("served");
    make_data_set(served, "20200301");
    local = make_test_dir("local");
    make_data_set(local, "20190103", "old-only.csv");
  }

  int install(SurveyServer &server, TestLoader &loader, unsigned timeout = 10) {
    HttpClient client(false, timeout);
    return download_and_install(client,
                                server.url("/offline-data-entry/current-offline-data.tar.bz2"),
                                local, "help@example.org", loader);
  }

  // old-only.csv is in the old set alone, so finding it shows that the old folder itself is back
  // or was never moved, not just one with the same timestamp.
  void expect_old_set_kept(const TestLoader &loader) {
    EXPECT_EQ("20190103", timestamp_in(local + "/data-files"));
    EXPECT_TRUE(exists(local + "/data-files/old-only.csv"));
    EXPECT_EQ("", loader.loaded);
    expect_no_staging_left();
  }

  // Staging folders are made inside `local` under names that begin with .data-files-update;
  // `rfind` with position 0 gives 0 exactly for such names.
  void expect_no_staging_left() {
    GDir *dir = g_dir_open(local.c_str(), 0, nullptr);
    while (const char *name = g_dir_read_name(dir))
      EXPECT_NE(0, std::string(name).rfind(".data-files-update", 0)) << name;
    g_dir_close(dir);
  }

  std::string served, local;
};

TEST_F(DataInstall, ReplacesTheSetAndKeepsTheArchive) {
  SurveyServer server({"--data-dir", served + "/data-files"});
  TestLoader loader(local);
  RecordedReports recorded;

  EXPECT_EQ(STATUS_DATA_RELOADED, install(server, loader));

  EXPECT_TRUE(recorded.reports.empty());
  EXPECT_EQ("20200301", loader.loaded);
  EXPECT_EQ(read_test_file(served + "/data-files/region-info.csv"),
            read_test_file(local + "/data-files/region-info.csv"));
  // The set is replaced as a whole, so nothing of the old one lingers.
  EXPECT_FALSE(exists(local + "/data-files/old-only.csv"));
  EXPECT_TRUE(exists(local + "/current-offline-data.tar.bz2"));
  ASSERT_EQ(1u, loader.checked.size());
  // The check must have been given the unpacked copy, not the folder in use; otherwise a bad set
  // would already have replaced the old one when it is found out.
  EXPECT_NE(local + "/data-files/", loader.checked[0]);
  expect_no_staging_left();
  auto requests = server.requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("GET", requests[0]["method"]);
  EXPECT_EQ("/offline-data-entry/current-offline-data.tar.bz2", requests[0]["path"]);
}

TEST_F(DataInstall, FirstSetIntoAnEmptyFolderWithSpaceAndQuotes) {
  // The space and both kinds of quotes would split or end an argument in the shell command if the
  // path were not quoted. There is also no old set here, so the install must cope with nothing to
  // move aside.
  local = make_test_dir("local") + "/it's a \"data\" folder";
  ASSERT_EQ(0, g_mkdir(local.c_str(), 0755));
  SurveyServer server({"--data-dir", served + "/data-files"});
  TestLoader loader(local);
  RecordedReports recorded;

  EXPECT_EQ(STATUS_DATA_RELOADED, install(server, loader));

  EXPECT_TRUE(recorded.reports.empty());
  EXPECT_EQ("20200301", timestamp_in(local + "/data-files"));
  EXPECT_EQ("20200301", loader.loaded);
}

struct DownloadCase {
  const char *name;
  std::vector<std::string> server;
  const char *text;
};

class DataDownload : public DataInstall, public testing::WithParamInterface<DownloadCase> {};

TEST_P(DataDownload, RefusedAnswersChangeNothing) {
  std::vector<std::string> options = {"--data-dir", served + "/data-files"};
  options.insert(options.end(), GetParam().server.begin(), GetParam().server.end());
  SurveyServer server(options);
  TestLoader loader(local);
  RecordedReports recorded;

  // With a timeout of 1 s the silent server costs the test little time, and the expected text
  // names that same second.
  EXPECT_EQ(STATUS_ERROR, install(server, loader, 1));

  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ(GetParam().text, recorded.reports[0].text);
  EXPECT_FALSE(exists(local + "/current-offline-data.tar.bz2"));
  // An answer that is refused must not get as far as unpacking, so the loader is not asked at all.
  EXPECT_TRUE(loader.checked.empty());
  expect_old_set_kept(loader);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DataDownload,
    testing::Values(
        // The type must match exactly; a parameter makes it another type.
        DownloadCase{"TypeWithParameter",
                     {"--archive-type", "application/x-bzip2; q=1"},
                     "Failed to download data update! (200)"},
        DownloadCase{"OtherType",
                     {"--archive-type", "application/octet-stream"},
                     "Failed to download data update! (200)"},
        DownloadCase{"NoType", {"--archive-type", ""}, "Failed to download data update! (200)"},
        DownloadCase{
            "NotFound", {"--archive-status", "404"}, "Failed to download data update! (404)"},
        DownloadCase{"SilentServer",
                     {"--hang"},
                     "Failed to download data update! (7)\nthe server did not answer within 1 s"}),
    [](const testing::TestParamInfo<DownloadCase> &info) { return info.param.name; });

TEST_F(DataInstall, BrokenArchiveKeepsTheOldSet) {
  SurveyServer server({"--data-dir", served + "/data-files", "--broken-archive"});
  TestLoader loader(local);
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(server, loader));

  ASSERT_EQ(1u, recorded.reports.size());
  const std::string &text = recorded.reports[0].text;
  // The report gives the exit status, the support address as a mail link and the command that was
  // run. Only the start is compared, because the paths after it differ from run to run.
  EXPECT_EQ(0u, text.rfind("Failed to install data update! (2)\n\nPlease include the following in "
                           "an email to <a href=\"mailto:help@example.org\">help@example.org</a>:"
                           "\n\nCommand: bzip2 -d -c -k -- ",
                           0))
      << text;
  EXPECT_NE(std::string::npos, text.find("| tar -C ")) << text;
  EXPECT_NE(std::string::npos, text.find("\nCommand returned 2")) << text;
  expect_old_set_kept(loader);
}

TEST_F(DataInstall, FailingPipelineShowsItsOutputAsWritten) {
  std::string bin = make_test_dir("bin");
  write_test_file(bin + "/tar",
                  "#!/bin/sh\ncat >/dev/null\necho 'tar: <stdin>: data-files/fish & chips.csv: "
                  "Cannot open'\nexit 2\n");
  g_chmod((bin + "/tar").c_str(), 0755);
  // Copied into a string because the pointer from `g_getenv` may not stay valid once the variable
  // is set again.
  std::string path = g_getenv("PATH");
  g_setenv("PATH", (bin + ":" + path).c_str(), TRUE);
  SurveyServer server({"--data-dir", served + "/data-files"});
  TestLoader loader(local);
  RecordedReports recorded;

  int status = install(server, loader);
  g_setenv("PATH", path.c_str(), TRUE);

  EXPECT_EQ(STATUS_ERROR, status);
  ASSERT_EQ(1u, recorded.reports.size());
  const std::string &text = recorded.reports[0].text;
  EXPECT_EQ(0u, text.rfind("Failed to install data update! (2)", 0)) << text;
  // Reports are shown as markup, so < and & in the program's output must arrive as &lt; and &amp;.
  // Left raw, "<stdin>" would be read as a tag.
  EXPECT_NE(
      std::string::npos,
      text.find("\n\ntar: &lt;stdin&gt;: data-files/fish &amp; chips.csv: Cannot open\n\n"
                "Command returned 2"))
      << text;
  expect_old_set_kept(loader);
}

struct ArchiveCase {
  const char *name;
  // Runs between a prelude that defines `t`, `add` and `info` and the line that closes the
  // archive, so it needs only the calls to `add`.
  const char *python;  // builds the archive at sys.argv[1]
};

class UnsafeArchive : public DataInstall, public testing::WithParamInterface<ArchiveCase> {};

TEST_P(UnsafeArchive, IsNotInstalled) {
  std::string archive = make_test_dir("archive") + "/evil.tar.bz2";
  // Unpacking happens in a folder inside `local`: both are outside it.
  std::vector<std::string> outside = {local + "/escaped.txt", local + "/../escaped.txt"};
  // Python's tarfile writes any name and link target it is given, which makes archives possible
  // that could not be packed from a real folder. The doubled backslashes leave \n for Python to
  // interpret.
  run({"python3", "-c",
       std::string("import io,sys,tarfile\n"
                   "t=tarfile.open(sys.argv[1],'w:bz2')\n"
                   "def add(name,data=b'',kind=tarfile.REGTYPE,link=''):\n"
                   "  i=tarfile.TarInfo(name);i.type=kind;i.linkname=link;i.size=len(data)\n"
                   "  t.addfile(i,io.BytesIO(data) if kind==tarfile.REGTYPE else None)\n"
                   "info=b'version=1\\ntimestamp=20200301\\nupdated=x\\n'\n") +
           GetParam().python + "\nt.close()\n",
       archive});
  SurveyServer server({"--archive-file", archive});
  TestLoader loader(local);
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(server, loader));

  // Only the start is compared, since the status in the parentheses depends on how the archive is
  // turned down.
  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ(0u, recorded.reports[0].text.rfind("Failed to install data update! (", 0));
  for (const std::string &path : outside) EXPECT_FALSE(exists(path)) << path;
  expect_old_set_kept(loader);
}

// With unpacking in local/S, the link data-files/up to ../.. leads from local/S/data-files to
// `local`, so data-files/up/escaped.txt would become local/escaped.txt. The name
// data-files/../../escaped.txt leads to the same place without a link. That is the first path in
// `outside`.
INSTANTIATE_TEST_SUITE_P(
    Archives, UnsafeArchive,
    testing::Values(
        ArchiveCase{"SymbolicLink",
                    "add('data-files/data-file-info.txt',info)\n"
                    "add('data-files/region-info.csv',kind=tarfile.SYMTYPE,link='/etc/passwd')"},
        ArchiveCase{"LinkedFolderThenFile",
                    "add('data-files/data-file-info.txt',info)\n"
                    "add('data-files/up',kind=tarfile.SYMTYPE,link='../..')\n"
                    "add('data-files/up/escaped.txt',b'x')"},
        ArchiveCase{"ClimbingName",
                    "add('data-files/data-file-info.txt',info)\n"
                    "add('data-files/../../escaped.txt',b'x')"},
        ArchiveCase{"NoDataFolder", "add('other/data-file-info.txt',info)"},
        // The loader would end the program on this line; it must not see it.
        ArchiveCase{"BrokenMetadata",
                    "add('data-files/data-file-info.txt',b'version=1\\ngarbage\\n')"}),
    [](const testing::TestParamInfo<ArchiveCase> &info) { return info.param.name; });

TEST_F(DataInstall, SetThatFailsItsCheckIsNotInstalled) {
  SurveyServer server({"--data-dir", served + "/data-files"});
  TestLoader loader(local);
  loader.accept_check = false;
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(server, loader));

  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_NE(std::string::npos,
            recorded.reports[0].text.find("could not be read; they were not installed."));
  expect_old_set_kept(loader);
}

TEST_F(DataInstall, SetThatFailsToLoadIsTakenBack) {
  SurveyServer server({"--data-dir", served + "/data-files"});
  TestLoader loader(local);
  // The check passes, so the new set is already in place when the reload fails. The old one has to
  // be moved back, not merely left alone.
  loader.accept_reload = false;
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(server, loader));

  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_NE(std::string::npos, recorded.reports[0].text.find("the previous ones are kept."));
  expect_old_set_kept(loader);
}

TEST_F(DataInstall, SetNotNewerThanTheOneInUseIsNotInstalled) {
  // An equal timestamp is the boundary: 20190103 against 20190103 is not newer and is refused like
  // the older 20180101. Loader and recorder are new in each round, so one report is expected every
  // time.
  for (const char *timestamp : {"20190103", "20180101"}) {
    std::string older = make_test_dir("older");
    make_data_set(older, timestamp);
    SurveyServer server({"--data-dir", older + "/data-files"});
    TestLoader loader(local);
    RecordedReports recorded;

    EXPECT_EQ(STATUS_ERROR, install(server, loader)) << timestamp;

    ASSERT_EQ(1u, recorded.reports.size());
    EXPECT_NE(std::string::npos,
              recorded.reports[0].text.find(std::string("The new data files (") + timestamp +
                                            ") are not newer than the ones in use (20190103); "
                                            "they were not installed."))
        << recorded.reports[0].text;
    expect_old_set_kept(loader);
  }
}

TEST_F(DataInstall, SetThatIsNotUsedAfterwardsIsReported) {
  SurveyServer server({"--data-dir", served + "/data-files"});
  TestLoader loader(local);
  // The reload succeeds but `in_use` stays at 20190103. The installer can notice this only by
  // asking for the timestamp again after the reload, and it returns an error although the files
  // are in place.
  loader.keeps_own_set = true;
  RecordedReports recorded;

  EXPECT_EQ(STATUS_ERROR, install(server, loader));

  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_NE(std::string::npos,
            recorded.reports[0].text.find("The new data files (20200301) were installed in " +
                                          local +
                                          "/data-files, but the program still uses data files "
                                          "of 20190103"))
      << recorded.reports[0].text;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// becomes '\'': close, escaped quote, open again. The "--" keeps an archive name that begins with
// a dash from being read as an option.
TEST(UnpackCommand, PathsStayWhole) {
  EXPECT_EQ(
      "bzip2 -d -c -k -- '/x/it'\\''s a \"d\"/a.tar.bz2' | tar -C '/x/it'\\''s a \"d\"/s' "
      "-x -v -f - --no-same-owner --no-same-permissions --no-overwrite-dir",
      unpack_command_line("/x/it's a \"d\"/a.tar.bz2", "/x/it's a \"d\"/s"));
  // A drive letter is rewritten only when a slash follows the colon. Other paths, "C:relative"
  // among them, pass through unchanged.
  EXPECT_EQ("/C/Users/me", external_path_form("C:/Users/me"));
  EXPECT_EQ("/home/me", external_path_form("/home/me"));
  EXPECT_EQ("C:relative", external_path_form("C:relative"));
}

TEST(UnpackCommand, MissingProgramsGiveTheirOwnStatus) {
  std::string path = g_getenv("PATH");
  g_setenv("PATH", make_test_dir("empty-bin").c_str(), TRUE);
  // PATH names an empty folder here, so neither bzip2 nor tar can be found. The result must be the
  // special status with no output, not an exit status that looks like one of theirs.
  UnpackResult result = unpack_archive("/nonexistent.tar.bz2", make_test_dir("target"));
  g_setenv("PATH", path.c_str(), TRUE);
  EXPECT_EQ(UNPACK_NOT_STARTED, result.status);
  EXPECT_EQ("", result.output);
}

}  // namespace

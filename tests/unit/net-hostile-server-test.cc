// Servers that are misconfigured or hostile: none may fake a success, hold
// the program for ever, or cost it more than a small bound of memory or disk.
#include <ftw.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../support/recorded-reports.h"
#include "../support/survey-server.h"
#include "core/app/my-app.h"
#include "core/base/status.h"
#include "core/data/data-file-info.h"
#include "core/net/data-install.h"
#include "core/net/update-check.h"
#include "core/net/upload.h"

namespace {

constexpr long MIB = 1024 * 1024;
// Far above an idle probe (about 20 MiB), far below a buffered 256 MiB answer.
constexpr long PEAK_BOUND_KIB = 64 * 1024;

const std::string ARCHIVE_PATH = "/offline-data-entry/current-offline-data.tar.bz2";

std::string write_survey(const std::string &name = "a.MAROLA-Survey") {
  std::string path = make_test_dir("ready") + "/" + name;
  write_test_file(path, "<?xml version=\"1.0\"?>\n<survey/>\n");
  return path;
}

// A data set the loader stand-in takes: metadata and one table.
std::string make_data_set(const std::string &timestamp,
                          const std::string &dir = make_test_dir("set") + "/data-files") {
  // Makes the last folder only, so the parent must exist. The default argument is evaluated on
  // each call, so a call without `dir` asks for a test folder of its own.
  g_mkdir(dir.c_str(), 0755);
  write_test_file(dir + "/data-file-info.txt",
                  "version=1\ntimestamp=" + timestamp + "\nupdated=day " + timestamp + "\n");
  write_test_file(dir + "/region-info.csv", "code,name\nBZ,Belize\n");
  return dir;
}

bool ends_with(const std::string &text, const std::string &end) {
  // The lengths are compared first because the unsigned subtraction would wrap round when `end` is
  // the longer text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The -1 values mean "not known" and stay when the probe cannot be started or its last line is
// missing.
struct ProbeRun {
  std::string output;  // without the peak line
  long peak_kib = -1;
  int exit_status = -1;
};

// Runs tests/support/net-probe with `args`.
ProbeRun probe(const std::vector<std::string> &args) {
  // Peak memory is counted for a whole process, so the measured request runs in one of its own,
  // where neither the test program nor earlier tests add to the figure.
  std::vector<std::string> argv = {std::getenv("MAROLA_NET_PROBE")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<gchar *> c_args;
  for (auto &arg : argv) c_args.push_back(const_cast<gchar *>(arg.c_str()));
  c_args.push_back(nullptr);
  gchar *out = nullptr;
  gint status = 0;
  ProbeRun run;
  if (!g_spawn_sync(nullptr, c_args.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr,
                    &out, nullptr, &status, nullptr))
    return run;
  run.output = out;
  g_free(out);
  // A probe ended by a signal has no exit status and keeps -1.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The last match is used, so earlier output may contain the same words. "uploaded\npeak-kib
  // 20480\n" gives a peak of 20480, read 9 characters after the match, and leaves "uploaded\n" as
  // the output.
  auto at = run.output.rfind("peak-kib ");
  if (at != std::string::npos) {
    run.peak_kib = std::atol(run.output.c_str() + at + 9);
    run.output.erase(at);
  }
  return run;
}

// Global because `nftw` has no argument for passing data to its callback; `disk_use` sets it back
// to zero before each walk.
long long tree_bytes_total = 0;
int add_size(const char *, const struct stat *st, int type, struct FTW *) {
  // Counts the blocks allocated, in units of 512 bytes, not the length of the file, so a sparse
  // file counts only for what it takes on the disk.
  if (type == FTW_F) tree_bytes_total += st->st_blocks * 512;
  return 0;
}
// Disk space the files below `path` take.
long long disk_use(const std::string &path) {
  tree_bytes_total = 0;
  // Also works on a single file, and gives 0 for a path that does not exist. FTW_PHYS keeps the
  // walk from following links out of the tree.
  nftw(path.c_str(), add_size, 16, FTW_PHYS);
  return tree_bytes_total;
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  std::remove(path);
  return 0;
}

void remove_tree(const std::string &path) {
  // FTW_DEPTH visits the contents before their folder, which is needed because `remove` fails on a
  // folder that is not empty. Links are removed themselves, not what they point at.
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

bool has_staging(const std::string &dir) {
  bool found = false;
  GDir *listing = g_dir_open(dir.c_str(), 0, nullptr);
  // A folder that cannot be opened counts as having no staging.
  while (const char *name = listing ? g_dir_read_name(listing) : nullptr)
    found |= std::string(name).rfind(".data-files-update", 0) == 0;
  if (listing) g_dir_close(listing);
  return found;
}

// 1. Uploads never follow a redirect; version queries still do.

class RedirectedUpload : public testing::TestWithParam<int> {};

// The upload must stop at the first answer, and the failure must name the address it was sent to.
// The server accepts uploads at that address too, so a client that followed would report a
// success.
TEST_P(RedirectedUpload, IsAFailureNamingStatusAndAddress) {
  int status = GetParam();
  SurveyServer server({"--redirect-upload", std::to_string(status)});
  HttpClient client(false, 5);

  UploadResult result = send_survey_file(client, server.upload_url(), write_survey());

  EXPECT_FALSE(result.accepted);
  EXPECT_EQ(status, result.http_status);
  EXPECT_EQ("Failed to upload file: the server sent the upload elsewhere (" +
                std::to_string(status) + " to " + server.url("/moved/dataentry/upload-survey.php") +
                ")",
            result.failure_text);
  // Nothing went to the address that "accepts" anything.
  auto requests = server.requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("/dataentry/upload-survey.php", requests[0]["path"]);
}

// Clients treat these statuses differently when they follow them: 303 turns the POST into a GET,
// while 307 and 308 repeat the method and the body. None of these may happen to a survey.
INSTANTIATE_TEST_SUITE_P(Statuses, RedirectedUpload, testing::Values(301, 302, 303, 307, 308));

TEST(RedirectedVersionQuery, IsFollowed) {
  SurveyServer server({"--redirect-version", "302"});
  HttpClient client(false, 5);
  ProgramVersionAnswer answer = query_program_version(client, server.version_url());
  EXPECT_TRUE(answer.usable);
  EXPECT_EQ("1.1203.1006", answer.version);
  // The first request gets the redirect and the second the answer, which shows that refusing
  // redirects belongs to uploads and not to the client as a whole.
  ASSERT_EQ(2u, server.requests().size());
  EXPECT_EQ("/moved/offline-data-entry/", server.requests()[1]["path"]);
}

// 2 and 3. Answers the program does not read cost nothing, however large or
// however well compressed; no request asks for content coding.

struct BodyCase {
  const char *name;
  std::vector<std::string> server;
  const char *request;  // "upload" or "version"
  const char *outcome;
};

class UnreadAnswer : public testing::TestWithParam<BodyCase> {};

TEST_P(UnreadAnswer, CostsLittleMemory) {
  SurveyServer server(GetParam().server);
  std::string kind = GetParam().request;
  ProbeRun run = kind == "upload" ? probe({"upload", server.upload_url(), write_survey()})
                                  : probe({"version", server.version_url()});

  EXPECT_EQ(std::string(GetParam().outcome) + "\n", run.output);
  // Without this a missing figure, which is -1, would pass as being below the bound.
  EXPECT_GT(run.peak_kib, 0);
  EXPECT_LT(run.peak_kib, PEAK_BOUND_KIB);
  auto requests = server.requests();
  // An empty list would let the loop below pass without having looked at any request.
  ASSERT_FALSE(requests.empty());
  for (const auto &request : requests)
    EXPECT_FALSE(request["headers"].contains("accept-encoding")) << request["headers"].dump();
}

// 268435456 bytes, four times the peak bound, so a client that kept the whole answer in memory
// would go far over it.
const std::string QUARTER_GIB = std::to_string(256 * MIB);

INSTANTIATE_TEST_SUITE_P(
    Answers, UnreadAnswer,
    testing::Values(
        BodyCase{"HugeUploadAnswer", {"--body-bytes", QUARTER_GIB}, "upload", "uploaded"},
        BodyCase{"HugeVersionAnswer", {"--body-bytes", QUARTER_GIB}, "version", "1.1203.1006"},
        BodyCase{"GzipUploadAnswer", {"--gzip-body", QUARTER_GIB}, "upload", "uploaded"},
        BodyCase{"GzipVersionAnswer", {"--gzip-body", QUARTER_GIB}, "version", "1.1203.1006"}),
    [](const testing::TestParamInfo<BodyCase> &info) { return info.param.name; });

TEST(ArchiveDownload, StreamsToItsFileAndAsksForNoCoding) {
  // 96 MiB lies between the 64 MiB peak bound and the 128 MiB limit passed below: too much to hold
  // in memory within the bound, yet not refused for its size.
  SurveyServer server({"--archive-bytes", std::to_string(96 * MIB), "--no-length"});
  std::string local = make_test_dir("local");

  // Junk within a raised limit: all of it reaches the file, none stays in memory.
  ProbeRun run = probe({"download", server.url(ARCHIVE_PATH), local, std::to_string(128 * MIB)});

  EXPECT_TRUE(ends_with(run.output, "status 3\n")) << run.output;
  EXPECT_LT(run.peak_kib, PEAK_BOUND_KIB);
  // The full size on disk shows that the download ran to its end and that the error came later,
  // when the junk could not be unpacked.
  EXPECT_EQ(96 * MIB, disk_use(local + "/current-offline-data.tar.bz2"));
  EXPECT_FALSE(server.requests()[0]["headers"].contains("accept-encoding"));
}

struct OversizeCase {
  const char *name;
  std::vector<std::string> server;
};

class OversizeArchive : public testing::TestWithParam<OversizeCase> {};

TEST_P(OversizeArchive, IsRefusedWithoutFillingTheDisk) {
  SurveyServer server(GetParam().server);
  std::string local = make_test_dir("local");
  // No limit is passed here, so the default one has to refuse the 256 MiB.
  ProbeRun run = probe({"download", server.url(ARCHIVE_PATH), local});
  EXPECT_TRUE(ends_with(run.output, "status 3\n")) << run.output;
  EXPECT_LT(run.peak_kib, PEAK_BOUND_KIB);
  EXPECT_LT(disk_use(local), MIB);
  EXPECT_FALSE(has_staging(local));
}

// An announced length can be refused before the body is read. Without one the client has to count
// what arrives, stop in the middle and remove what it has written.
INSTANTIATE_TEST_SUITE_P(
    Archives, OversizeArchive,
    testing::Values(OversizeCase{"Announced", {"--archive-bytes", QUARTER_GIB}},
                    OversizeCase{"Unannounced", {"--archive-bytes", QUARTER_GIB, "--no-length"}}),
    [](const testing::TestParamInfo<OversizeCase> &info) { return info.param.name; });

TEST(OversizeArchiveReport, SaysWhy) {
  SurveyServer server({"--archive-bytes", std::to_string(2 * MIB), "--no-length"});
  std::string local = make_test_dir("local");
  // Agrees to everything, so the expected error can come only from the download.
  struct Loader : DataSetLoader {
    bool check(const std::string &) override { return true; }
    int reload() override { return STATUS_OK; }
    std::string in_use_timestamp() override { return ""; }
  } loader;
  InstallLimits limits;
  // The server sends 2 MiB against this limit of 1 MiB, and the report gives the limit, not the
  // size of the archive.
  limits.max_archive_bytes = MIB;
  RecordedReports recorded;
  HttpClient client(false, 5);

  EXPECT_EQ(STATUS_ERROR, download_and_install(client, server.url(ARCHIVE_PATH), local,
                                               "help@example.org", loader, limits));
  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ("Failed to download data update! (200)\nthe server sent more than 1.0 MiB",
            recorded.reports[0].text);
  EXPECT_FALSE(g_file_test((local + "/current-offline-data.tar.bz2").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(
      g_file_test((local + "/current-offline-data.tar.bz2.part").c_str(), G_FILE_TEST_EXISTS));
}

// 4. A server that keeps sending a byte now and then meets the overall deadline.

TEST(TricklingServer, MeetsTheDeadlineOfEachRequest) {
  // Bytes keep arriving, so the 1 s wait for a silent server does not end these requests. The
  // expected text therefore speaks of an unfinished answer and not of a server that did not
  // answer.
  SurveyServer server({"--trickle", "0.3"});
  HttpClient client(false, 1);
  // A client with a timeout of 1 s allows 3 s for a whole exchange; the texts expected below
  // depend on this number.
  ASSERT_EQ(3u, client.exchange_deadline());
  const std::string late = "the server did not finish its answer within 3 s";

  UploadResult upload = send_survey_file(client, server.upload_url(), write_survey());
  EXPECT_FALSE(upload.accepted);
  EXPECT_EQ("Failed to upload file: " + late, upload.failure_text);
  EXPECT_EQ(late, upload.transport_reason);

  HttpResponse version = client.get(server.version_url() + "windows");
  // HTTP statuses start at 100, so a lower number marks a request that ended without a complete
  // answer.
  EXPECT_LT(version.status, 100);
  EXPECT_EQ(late, version.failure);

  // A download has a deadline of its own: its failure names 2 s, not the 3 s that ended the upload
  // and the query.
  client.set_deadlines(3, 2);
  HttpResponse archive = client.download(
      server.url(ARCHIVE_PATH), make_test_dir("local") + "/a.tar.bz2", MIB,
      [](const HttpResponse &) { return true; }, "the archive");
  EXPECT_EQ("the server did not finish its answer within 2 s", archive.failure);
}

// 5. What an archive may unpack to is bounded.

class UnpackBound : public testing::Test {
 protected:
  struct Loader : DataSetLoader {
    bool check(const std::string &dir) override {
      // Remembered so that `expect_refused` can show that the archive was turned down before the
      // loader saw anything of it.
      checked = true;
      return !dir.empty();
    }
    int reload() override { return STATUS_OK; }
    // Read from the disk at each call, so it changes from 2019 to 2020 as soon as the new set is
    // in place, without `reload` having to keep any state.
    std::string in_use_timestamp() override { return DataFileInfo(dir + "/data-files/").timestamp; }
    bool checked = false;
    std::string dir;
  };

  void SetUp() override {
    local = make_test_dir("local");
    loader.dir = local;
    std::string set = make_data_set("2019");
    // A rename works only within one file system. `QuietDisk`, whose folder may be on another one,
    // writes its set in place instead.
    g_rename(set.c_str(), (local + "/data-files").c_str());
  }

  // Serves a set of 2020, newer than the 2019 in `local`, so the extra options or the limits are
  // the only grounds for a refusal. The server ends with this call, and its requests cannot be
  // looked at afterwards.
  int install(const std::vector<std::string> &server_options, const InstallLimits &limits = {}) {
    std::vector<std::string> options = {"--data-dir", make_data_set("2020")};
    options.insert(options.end(), server_options.begin(), server_options.end());
    SurveyServer server(options);
    HttpClient client(false, 10);
    return download_and_install(client, server.url(ARCHIVE_PATH), local, "help@example.org", loader,
                                limits);
  }

  // Expects exactly one report since the test began, so it suits one failed install per test. The
  // bound of 1 MiB on disk use covers partial downloads as well as unpacked files.
  void expect_refused(const std::string &reason) {
    ASSERT_EQ(1u, recorded.reports.size());
    const std::string &text = recorded.reports[0].text;
    EXPECT_NE(std::string::npos, text.find(reason)) << text;
    EXPECT_FALSE(loader.checked);
    EXPECT_FALSE(has_staging(local));
    EXPECT_LT(disk_use(local), MIB);
    EXPECT_EQ("2019", DataFileInfo(local + "/data-files/").timestamp);
  }

  std::string local;
  Loader loader;
  RecordedReports recorded;
};

TEST_F(UnpackBound, ZerosBeyondTheLimitAreNotInstalled) {
  // Zeros compress to very little, so the archive itself passes its size limit. The 80 MiB that
  // come out of it break the unpack limit of 64 MiB.
  EXPECT_EQ(STATUS_ERROR, install({"--bomb-bytes", std::to_string(80 * MIB)}));
  expect_refused("The archive unpacks to more than 64.0 MiB; it was not installed.");
}

TEST_F(UnpackBound, TooManyFilesAreNotInstalled) {
  EXPECT_EQ(STATUS_ERROR, install({"--bomb-files", "2100"}));
  expect_refused("The archive holds more than 2000 files; it was not installed.");
}

TEST_F(UnpackBound, FullDiskIsNotFilled) {
  InstallLimits limits;
  // Asks for 1 TiB more than is free now, so the reserve stays out of reach even if other programs
  // delete files during the test.
  limits.unpack.free_space_reserve = free_disk_bytes(local) + (1ull << 40);
  EXPECT_EQ(STATUS_ERROR, install({}, limits));
  expect_refused("Not enough free disk space for the new data files in " + local);
}

TEST_F(UnpackBound, RealSetWithinTheLimitsGoesIn) {
  // One MiB of zeros is well below the 64 MiB limit, so a large but acceptable file must not stop
  // the install.
  EXPECT_EQ(STATUS_DATA_RELOADED, install({"--bomb-bytes", std::to_string(MIB)}));
  EXPECT_TRUE(recorded.reports.empty());
  EXPECT_EQ("2020", DataFileInfo(local + "/data-files/").timestamp);
}

// 7. The unpack's programs end with the program; start-up clears what a
// killed run left.

bool process_gone(pid_t pid) {
  // Gone, or a zombie waiting for whoever adopted it.
  std::string stat = read_test_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // The line reads like "123 (sleep) Z 1 ...", with the state two characters after the closing
  // bracket. The last bracket is searched for because the program name may contain brackets
  // itself.
  auto close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

// Kills the probe while its tar is running and expects tar to end as well, although the probe gets
// no chance to stop it.
TEST(KilledDuringUnpack, LeavesNoProgramRunning) {
  std::string bin = make_test_dir("bin");
  // The script writes its own pid and then turns into sleep by `exec`, which keeps the pid. The
  // number in this file is therefore that of the process that goes on running.
  std::string pid_file = bin + "/tar.pid";
  // A tar that takes its time.
  write_test_file(bin + "/tar", "#!/bin/sh\necho $$ > '" + pid_file + "'\nexec sleep 120\n");
  g_chmod((bin + "/tar").c_str(), 0755);
  SurveyServer server({"--data-dir", make_data_set("2020")});
  std::string local = make_test_dir("local");
  std::string path = std::string(g_getenv("PATH"));
  std::string url = server.url(ARCHIVE_PATH);
  std::string probe_path = std::getenv("MAROLA_NET_PROBE");

  pid_t child = fork();
  if (child == 0) {
    // Changed in the child alone, so the test program keeps its own PATH and has nothing to
    // restore.
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    execl(probe_path.c_str(), "net-probe", "download", url.c_str(), local.c_str(), nullptr);
    // Reached only if the probe could not be started. `_exit` ends the child at once, without
    // running the test program's exit handlers or its remaining tests.
    _exit(127);
  }
  ASSERT_GT(child, 0);
  pid_t tar = 0;
  // Waits up to 10 s in steps of 10 ms. While the pid file is missing or empty the number read is
  // 0, which means "not yet".
  for (int i = 0; i < 1000 && tar == 0; ++i) {
    tar = std::atoi(read_test_file(pid_file).c_str());
    if (tar == 0) g_usleep(10000);
  }
  ASSERT_GT(tar, 0);
  // Shows that tar was running before the kill; otherwise finding it gone afterwards would prove
  // nothing.
  EXPECT_FALSE(process_gone(tar));
  // SIGKILL cannot be caught, so no clean-up code of the probe runs.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = process_gone(tar);
    if (!gone) g_usleep(10000);
  }
  EXPECT_TRUE(gone) << "tar " << tar << " still runs";
  // Ends the sleeper after a failure, so it does not outlast the test by up to two minutes.
  if (!gone) kill(tar, SIGKILL);
  // The killed run could not remove its staging folder. Such leftovers are what the next test has
  // the start-up clear away.
  EXPECT_TRUE(has_staging(local));
}

TEST(StaleStaging, StartUpRemovesOnlyThoseOfEndedRuns) {
  std::string local = Glib::get_user_config_dir() + "/MAROLA-Survey";
  g_mkdir_with_parents(local.c_str(), 0755);
  // A pid that no longer runs: a child that has been waited for.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  // Until it is waited for, an ended child stays as a zombie and its pid still counts as existing.
  waitpid(ended, nullptr, 0);
  // Two forms of leftover: one with the pid of a run that has ended, and one without any pid,
  // which cannot be matched to a running program.
  const std::string stale[] = {".data-files-update-" + std::to_string(ended) + "-AbC123",
                               ".data-files-update-Xy9876"};
  // The parent process is alive during the test, so the first name looks like the staging of a run
  // still at work. The other two lack the leading dot and are not staging folders at all.
  const std::string kept[] = {".data-files-update-" + std::to_string(getppid()) + "-Running",
                              "data-files-update-aaaaaa", "data-files"};
  for (const auto &name : stale) {
    // Each folder gets a file, so the start-up has to empty it before it can remove it.
    g_mkdir((local + "/" + name).c_str(), 0755);
    write_test_file(local + "/" + name + "/big.csv", "x");
  }
  for (const auto &name : kept) g_mkdir((local + "/" + name).c_str(), 0755);
  // A link named like one is not followed into what it points at.
  std::string outside = make_test_dir("outside");
  write_test_file(outside + "/keep.txt", "x");
  symlink(outside.c_str(),
          (local + "/.data-files-update-" + std::to_string(ended) + "-Link12").c_str());

  // The clean-up happens in the constructor; nothing else is called before the folders are looked
  // at.
  MyApp app(Glib::RefPtr<Gio::Application>(),
            std::string(std::getenv("MAROLA_FIXTURES")) + "/window-data-set/");

  for (const auto &name : stale)
    EXPECT_FALSE(g_file_test((local + "/" + name).c_str(), G_FILE_TEST_EXISTS)) << name;
  for (const auto &name : kept)
    EXPECT_TRUE(g_file_test((local + "/" + name).c_str(), G_FILE_TEST_IS_DIR)) << name;
  EXPECT_TRUE(g_file_test((outside + "/keep.txt").c_str(), G_FILE_TEST_EXISTS));
}

// 8. Transport failures say what went wrong.

struct TransportCase {
  const char *name;
  std::vector<std::string> server;  // empty: no server at all
  const char *reason;
};

class TransportFailure : public testing::TestWithParam<TransportCase> {};

std::string self_signed_certificate(std::string &key) {
  std::string dir = make_test_dir("tls");
  key = dir + "/key.pem";
  std::string cert = dir + "/cert.pem";
  // Stays -1 if openssl cannot be started at all, so that case also returns an empty name.
  gint status = -1;
  std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 "
      "-keyout " +
      key + " -out " + cert;
  g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr);
  return status == 0 ? cert : "";
}

TEST_P(TransportFailure, IsNamedInTheUploadFailure) {
  std::vector<std::string> options = GetParam().server;
  bool tls = !options.empty() && options[0] == "--tls";
  if (tls) {
    // `key` is declared before `cert` because the call that makes the certificate also fills in
    // the key's path.
    std::string key, cert = self_signed_certificate(key);
    ASSERT_FALSE(cert.empty()) << "openssl could not make a certificate";
    options = {"--tls", cert, key};
  }
  std::string url;
  std::unique_ptr<SurveyServer> server;
  // The word "none" is a marker for this test and is not passed to a server.
  if (options.empty() || options[0] != "none") {
    server = std::make_unique<SurveyServer>(options);
    url = server->upload_url();
  } else {
    // This server exists only up to the closing brace. Its address is then one where nothing
    // listens any more, which gives a refused connection.
    SurveyServer gone;
    url = gone.upload_url();
  }
  if (tls) url.replace(0, 4, "https");
  RecordedReports recorded;
  HttpClient client(false, 1);

  UploadResult result = send_survey_file(client, url, write_survey());

  EXPECT_FALSE(result.accepted);
  EXPECT_LT(result.http_status, 100);
  EXPECT_TRUE(result.headers.empty());
  EXPECT_EQ(GetParam().reason, result.transport_reason);
  EXPECT_EQ(std::string("Failed to upload file: ") + GetParam().reason, result.failure_text);
  // `send_survey_file` only returns the failure; the one report comes from this call.
  EXPECT_EQ(STATUS_ERROR, report_upload_failure(result));
  ASSERT_EQ(1u, recorded.reports.size());
  EXPECT_EQ("Upload Failed!", recorded.reports[0].title);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TransportFailure,
    testing::Values(TransportCase{"Refused", {"none"}, "cannot connect to the server"},
                    TransportCase{"Silent", {"--hang"}, "the server did not answer within 1 s"},
                    TransportCase{"Reset", {"--reset"}, "the connection to the server broke off"},
                    TransportCase{"UntrustedCertificate",
                                  {"--tls"},
                                  "the server's certificate is not trusted"}),
    [](const testing::TestParamInfo<TransportCase> &info) { return info.param.name; });

TEST(AnsweredUpload, KeepsStatusAndHeadersForTheRecord) {
  SurveyServer server;
  HttpClient client(false, 5);
  UploadResult result = send_survey_file(client, server.upload_url(), write_survey());
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(201, result.http_status);
  EXPECT_EQ("", result.transport_reason);
  bool success_header = false;
  // The names are compared as written, so the header must reach the result with the same capitals
  // the server sent.
  for (const auto &[name, value] : result.headers)
    success_header |= name == "X-Survey-Upload-Successful";
  EXPECT_TRUE(success_header);
}

// 9. An encrypted request is never sent on to a plain address.

// A certificate for 127.0.0.1 that a client told to trust it accepts.
std::string trusted_certificate(std::string &key) {
  std::string dir = make_test_dir("tls-trusted");
  key = dir + "/key.pem";
  std::string cert = dir + "/cert.pem";
  gint status = -1;
  // The subjectAltName entry is needed because the server is addressed by number: the address in
  // the URL is checked against this entry when the certificate is verified.
  std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert;
  g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr);
  return status == 0 ? cert : "";
}

struct DowngradeCase {
  const char *name;
  const char *redirect;  // the server option that redirects the request
  const char *moved;     // where it is sent, below the plain server
};

// Sets up an encrypted server that redirects one kind of request to a plain one. Both are real, so
// a client that followed would get a usable answer and leave a trace in the plain server's
// requests.
class Downgrade : public testing::TestWithParam<DowngradeCase> {
 protected:
  void SetUp() override {
    std::string key;
    cert = trusted_certificate(key);
    ASSERT_FALSE(cert.empty()) << "openssl could not make a certificate";
    // Started first, because its port goes into the redirect address of the encrypted server.
    plain = std::make_unique<SurveyServer>(
        std::vector<std::string>{"--data-dir", make_data_set("2020")});
    secure = std::make_unique<SurveyServer>(std::vector<std::string>{
        "--tls", cert, key, GetParam().redirect, "302", "--redirect-base",
        "http://127.0.0.1:" + std::to_string(plain->port()), "--data-dir", make_data_set("2020")});
    // Without this the requests would fail on the certificate and would not reach the redirect
    // under test.
    client.set_trusted_certificates(cert);
  }
  std::string https(const std::string &url) { return "https" + url.substr(4); }
  std::string refusal() {
    return "the server sent the request to an unencrypted address (http://127.0.0.1:" +
           std::to_string(plain->port()) + GetParam().moved + ")";
  }

  std::string cert;
  std::unique_ptr<SurveyServer> plain, secure;
  HttpClient client{false, 5};
};

TEST_P(Downgrade, IsAFailureAndReachesNothing) {
  const std::string kind = GetParam().name;
  RecordedReports recorded;
  if (kind == "VersionQuery") {
    ProgramVersionAnswer answer = query_program_version(client, https(secure->version_url()));
    EXPECT_FALSE(answer.usable);
    EXPECT_EQ(refusal(), answer.failure);
    // The check's report names the reason.
    struct Host : UpdateHost {
      bool announce_program(const std::string &) override { return true; }
      bool offer_data(const std::string &) override { return false; }
      int install_data(HttpClient &, const std::string &) override { return STATUS_ERROR; }
      void report_up_to_date() override {}
    } host;
    // The whole check runs the same query again, so this case leaves two requests at the encrypted
    // server.
    EXPECT_EQ(STATUS_ERROR,
              run_update_check(client, https(secure->version_url()), {"1", "2019", "2019"}, host));
    ASSERT_EQ(1u, recorded.reports.size());
    EXPECT_EQ("Failed to contact MAROLA server\n" + refusal(), recorded.reports[0].text);
  } else if (kind == "Upload") {
    UploadResult result = send_survey_file(client, https(secure->upload_url()), write_survey());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ("Failed to upload file: " + refusal(), result.failure_text);
  } else {
    std::string local = make_test_dir("local");
    // Stands for the archive of an earlier update, which a refused redirect must not overwrite or
    // remove.
    write_test_file(local + "/current-offline-data.tar.bz2", "the previous archive");
    struct Loader : DataSetLoader {
      bool check(const std::string &) override { return true; }
      int reload() override { return STATUS_OK; }
      std::string in_use_timestamp() override { return "2019"; }
    } loader;
    EXPECT_EQ(STATUS_ERROR, download_and_install(client, https(secure->url(ARCHIVE_PATH)), local,
                                                 "help@example.org", loader));
    ASSERT_EQ(1u, recorded.reports.size());
    EXPECT_EQ("Failed to download data update! (302)\n" + refusal(), recorded.reports[0].text);
    EXPECT_EQ("the previous archive", read_test_file(local + "/current-offline-data.tar.bz2"));
  }
  // One request for each attempt: two for the version query, which is made once directly and once
  // through the update check, and one for the others.
  EXPECT_EQ(kind == "VersionQuery" ? 2u : 1u, secure->requests().size());
  EXPECT_TRUE(plain->requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Downgrade,
    testing::Values(DowngradeCase{"VersionQuery", "--redirect-version",
                                  "/moved/offline-data-entry/?get-version=windows"},
                    DowngradeCase{"Archive", "--redirect-archive",
                                  "/moved/offline-data-entry/current-offline-data.tar.bz2"},
                    DowngradeCase{"Upload", "--redirect-upload",
                                  "/moved/dataentry/upload-survey.php"}),
    [](const testing::TestParamInfo<DowngradeCase> &info) { return info.param.name; });

// An encrypted address may still send a query on to another encrypted one.
TEST(SecureRedirect, IsFollowed) {
  std::string key, cert = trusted_certificate(key);
  ASSERT_FALSE(cert.empty()) << "openssl could not make a certificate";
  // No --redirect-base is given, so the redirect stays on this encrypted server, which then
  // records both requests.
  SurveyServer server({"--tls", cert, key, "--redirect-version", "301"});
  HttpClient client(false, 5);
  client.set_trusted_certificates(cert);
  ProgramVersionAnswer answer =
      query_program_version(client, "https" + server.version_url().substr(4));
  EXPECT_TRUE(answer.usable) << answer.failure;
  ASSERT_EQ(2u, server.requests().size());
  EXPECT_EQ("/moved/offline-data-entry/", server.requests()[1]["path"]);
}

// 10. The download itself keeps the free-space reserve; an archive that did
// not fit when unpacked is not left on the disk.

// The local data folder on a disk of its own where one is at hand: other
// programs change the free space of the usual one by megabytes a second.
class QuietDisk : public UnpackBound {
 protected:
  void SetUp() override {
    // Runs first so that a complete folder is there to fall back on when /dev/shm cannot be used.
    UnpackBound::SetUp();
    std::string pattern = "/dev/shm/marola-local-XXXXXX";
    // `g_mkdtemp` writes the chosen name over the six X's in `pattern`, so the string holds the
    // real path afterwards.
    if (g_access("/dev/shm", W_OK) != 0 || !g_mkdtemp(&pattern[0])) return;
    local = quiet = pattern;
    loader.dir = local;
    make_data_set("2019", local + "/data-files");
  }
  void TearDown() override {
    // `quiet` is set only when the folder was made, so the fallback folder is not touched here.
    if (!quiet.empty()) remove_tree(quiet);
  }
  std::string quiet;
};

class DownloadSpace : public QuietDisk, public testing::WithParamInterface<bool> {};

TEST_P(DownloadSpace, StopsBeforeTheReserve) {
  write_test_file(local + "/current-offline-data.tar.bz2", "the previous archive");
  InstallLimits limits;
  // Raised above the 256 MiB on offer, so the size limit does not refuse the archive before the
  // disk space runs short.
  limits.max_archive_bytes = 512 * MIB;
  // Room for 8 MiB of the 256 MiB archive, and for what other programs free
  // on the disk meanwhile.
  limits.unpack.free_space_reserve = free_disk_bytes(local) - 8 * MIB;
  std::vector<std::string> server = {"--archive-bytes", QUARTER_GIB};
  // With an announced length the shortage can be seen before the body arrives; without one it
  // shows only while the bytes are being written.
  if (GetParam()) server.push_back("--no-length");

  EXPECT_EQ(STATUS_ERROR, install(server, limits));

  expect_refused("Not enough free disk space for the new data files in " + local);
  // The old text must be unchanged, so an unfinished download may not write over the archive
  // already there.
  EXPECT_EQ("the previous archive", read_test_file(local + "/current-offline-data.tar.bz2"));
  EXPECT_FALSE(
      g_file_test((local + "/current-offline-data.tar.bz2.part").c_str(), G_FILE_TEST_EXISTS));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DownloadSpace, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "Unannounced" : "Announced";
                         });

TEST_F(QuietDisk, AnArchiveThatDidNotFitIsRemoved) {
  InstallLimits limits;
  // The small archive fits; the 128 MiB it unpacks to does not, even when
  // other programs free some of the disk meanwhile.
  limits.unpack.max_bytes = 512 * MIB;
  // Leaves room for 16 MiB, an eighth of what comes out. `max_bytes` is raised above 128 MiB so
  // that the shortage of space, and not the unpack limit, is what gets reported.
  limits.unpack.free_space_reserve = free_disk_bytes(local) - 16 * MIB;
  EXPECT_EQ(STATUS_ERROR, install({"--bomb-bytes", std::to_string(128 * MIB)}, limits));
  expect_refused("Not enough free disk space for the new data files in " + local);
  // The download had succeeded and the archive was in place, so it has to be removed again after
  // the failed unpack instead of taking up scarce space.
  EXPECT_FALSE(g_file_test((local + "/current-offline-data.tar.bz2").c_str(), G_FILE_TEST_EXISTS));
}

// 11. A chunked archive whose chunk sizes cannot be read is malformed and
// replaces nothing; a well-formed one still goes in.

class MalformedChunks : public UnpackBound, public testing::WithParamInterface<const char *> {};

TEST_P(MalformedChunks, AreRefusedAndKeepThePreviousArchive) {
  write_test_file(local + "/current-offline-data.tar.bz2", "the previous archive");
  // The status and headers are good, hence the 200 in the report; only the framing of the body is
  // broken.
  EXPECT_EQ(STATUS_ERROR, install({"--bad-chunk-size", GetParam()}));
  ASSERT_EQ(1u, recorded.reports.size());
  // The report is markup.
  EXPECT_EQ("Failed to download data update! (200)\nthe server&apos;s answer was malformed",
            recorded.reports[0].text);
  EXPECT_FALSE(loader.checked);
  EXPECT_EQ("the previous archive", read_test_file(local + "/current-offline-data.tar.bz2"));
  EXPECT_FALSE(
      g_file_test((local + "/current-offline-data.tar.bz2.part").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ("2019", DataFileInfo(local + "/data-files/").timestamp);
}

// The first value is the largest 64-bit number, so adding anything to it wraps round. "-1" is
// accepted by C number parsers such as `strtoull`, which turn it into that same number. "zz" has
// no hexadecimal digit at all.
INSTANTIATE_TEST_SUITE_P(Sizes, MalformedChunks, testing::Values("ffffffffffffffff", "-1", "zz"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           // Test names may hold only letters, digits and underscores, so "-1"
                           // cannot serve as its own name.
                           return std::string(info.param[0] == 'f'   ? "AllOnes"
                                              : info.param[0] == '-' ? "Negative"
                                                                     : "NotANumber");
                         });

TEST_F(UnpackBound, WellFormedChunksGoIn) {
  // The counterpart to the malformed sizes: refusing every chunked answer would pass those tests
  // but fail this one.
  EXPECT_EQ(STATUS_DATA_RELOADED, install({"--chunked"}));
  EXPECT_TRUE(recorded.reports.empty());
  EXPECT_EQ("2020", DataFileInfo(local + "/data-files/").timestamp);
}

// 12. An answer whose header breaks the limits says so in words; endless
// informational answers are cut off.

struct HeaderCase {
  const char *name;
  std::vector<std::string> server;
  const char *outcome;
};

class HeaderLimits : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLimits, AreNamedInTheFailure) {
  SurveyServer server(GetParam().server);
  HttpClient client(false, 5);
  UploadResult result = send_survey_file(client, server.upload_url(), write_survey());
  // Puts success and failure into one text, so a single expected value serves both kinds of case.
  EXPECT_EQ(GetParam().outcome, result.accepted ? "uploaded" : result.failure_text);
  // The same header is sent in answer to a plain GET, which shows that the limits belong to the
  // client and not to the upload alone.
  HttpResponse version = client.get(server.version_url() + "windows");
  EXPECT_EQ(result.accepted ? "" : "the server's answer was malformed or too large",
            version.failure);
}

const char *const TOO_LARGE =
    "Failed to upload file: the server's answer was malformed or too large";

// The last case sets the lower side of the limit: two informational answers before the real one
// are normal HTTP and must be skipped, while 2000 are cut off.
INSTANTIATE_TEST_SUITE_P(
    Answers, HeaderLimits,
    testing::Values(HeaderCase{"LongLine", {"--long-header", "70000"}, TOO_LARGE},
                    HeaderCase{"ManyLines", {"--many-headers", "5000"}, TOO_LARGE},
                    HeaderCase{"EndlessInformational", {"--informational", "2000"}, TOO_LARGE},
                    HeaderCase{"FewInformational", {"--informational", "2"}, "uploaded"}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

}  // namespace

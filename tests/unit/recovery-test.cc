// Recovery copies: written atomically beside a sidecar, owned through a
// lock the kernel drops with its process, offered only when their owner is
// gone, and never deleted because they could not be read.
#include "core/survey/recovery.h"

#include <fcntl.h>
#include <glib.h>
#include <glibmm/ustring.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp-dir.h"
#include "core/base/xdg-folders.h"
#include "core/survey/survey-file-write.h"

extern char **environ;

namespace {

// Reads raw bytes, so comparisons are exact. A file that cannot be opened gives an empty string,
// not an error.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Directory order is arbitrary, hence the sort. A folder that cannot be opened gives an empty
// list, just like an empty one; subfolders are counted as names too.
std::vector<std::string> names_in(const std::string &folder) {
  std::vector<std::string> names;
  if (GDir *dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char *name = g_dir_read_name(dir)) names.push_back(name);
    g_dir_close(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Anything but a refusal counts as a readable survey here.
void refuse_junk(const std::string &path) {
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test. The thrown text is what ends up as the reason of a damaged copy.
  if (read_file(path).rfind("<?xml", 0) != 0) throw Glib::ustring("Failed to parse survey");
}

// Tests that expect no damaged copies can leave out the second argument; what is reported then
// goes to a local list and is dropped.
std::vector<OrphanCopy> orphans_in(RecoveryStore &store,
                                   std::vector<DamagedCopy> *damaged = nullptr) {
  std::vector<DamagedCopy> ignored;
  return store.take_orphans(refuse_junk, damaged ? *damaged : ignored);
}

// Starts with the XML declaration that refuse_junk looks for. It is 39 bytes long, which matters
// to the file size limit used further down.
const char *const DOCUMENT = "<?xml version=\"1.0\"?>\n<MAROLA-Survey/>\n";

// Another running copy of the program: it writes one copy and waits to be
// killed, holding its lock meanwhile.
class SecondProgram {
 public:
  // Forks a child that writes a copy and then sends one byte through the pipe. The parent blocks
  // on that byte, so once the constructor returns with started set, the copy and its lock exist.
  // The child never leaves this function and so never runs the rest of the tests.
  SecondProgram(const std::string &folder, const std::string &origin) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      RecoveryStore store(folder);
      store.write(store.new_slot(), DOCUMENT, origin, "etag-1");
      ssize_t said = ::write(ready[1], "x", 1);
      (void)said;
      for (;;) pause();
    }
    // The parent must close its own writing end: otherwise, if the child died early, read would
    // wait forever instead of seeing the end of the pipe and leaving started false.
    close(ready[1]);
    char byte;
    started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~SecondProgram() { kill_it(); }
  // SIGKILL lets no destructor run, so the copy, sidecar and lock file stay behind as after a
  // crash. Waiting for the child ensures that it is gone, and its lock with it, before the caller
  // looks for orphans.
  void kill_it() {
    // Guards a second call from the destructor and also a failed fork: kill with -1 would signal
    // every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  bool started = false;

 private:
  pid_t pid = -1;
};

}  // namespace

TEST(RecoveryStore, WritesTheDocumentBesideWhereItCameFrom) {
  TempDir dir;
  RecoveryStore store(dir.file("recovery"));
  const int slot = store.new_slot();
  store.write(slot, DOCUMENT, "/surveys/In Progress/a b&c.MAROLA-Survey", "tag:1");
  EXPECT_EQ(read_file(store.copy_path(slot)), DOCUMENT);
  EXPECT_TRUE(store.has_copy(slot));
  const std::vector<std::string> names = names_in(dir.file("recovery"));
  EXPECT_EQ(names.size(), 3u) << "copy, sidecar and lock";
  // The 9 characters cut off are the suffix .recovery; the sidecar has the same stem with .info.
  const std::string info =
      read_file(store.copy_path(slot).substr(0, store.copy_path(slot).size() - 9) + ".info");
  // The sidecar holds one key=value pair per line, with blanks and the ampersand of the path
  // written unescaped.
  EXPECT_NE(info.find("origin=/surveys/In Progress/a b&c.MAROLA-Survey\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("owner=" + store.owner() + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("pid=" + std::to_string(getpid()) + "\n"), std::string::npos) << info;

  // The same text again is no new write.
  const std::string tag = survey_file_etag(store.copy_path(slot));
  store.write(slot, DOCUMENT, "/surveys/In Progress/a b&c.MAROLA-Survey", "tag:1");
  EXPECT_EQ(survey_file_etag(store.copy_path(slot)), tag);

  store.remove(slot);
  EXPECT_FALSE(exists(store.copy_path(slot)));
  EXPECT_FALSE(store.has_copy(slot));
  // The store is still alive here, so its lock file remains after its last copy is removed.
  EXPECT_EQ(names_in(dir.file("recovery")).size(), 1u) << "only the lock is left";
}

// Copies are picked by the origin path they were written with, so slot b keeps its copy.
TEST(RecoveryStore, RemovesOnlyTheCopiesOfADeletedSurvey) {
  TempDir dir;
  RecoveryStore store(dir.file("recovery"));
  const int a = store.new_slot(), b = store.new_slot();
  store.write(a, DOCUMENT, "/s/a.MAROLA-Survey", "");
  store.write(b, DOCUMENT, "/s/b.MAROLA-Survey", "");
  store.remove_copies_of("/s/a.MAROLA-Survey");
  EXPECT_FALSE(exists(store.copy_path(a)));
  EXPECT_TRUE(exists(store.copy_path(b)));
}

// A program's own copies, and those of a program still running, are never
// offered; once that program is killed they are, with their origin.
TEST(RecoveryStore, OffersOnlyCopiesWhoseOwnerIsGone) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  RecoveryStore mine(folder);
  mine.write(mine.new_slot(), DOCUMENT, "", "");
  SecondProgram second(folder, "/s/theirs.MAROLA-Survey");
  ASSERT_TRUE(second.started);

  EXPECT_TRUE(orphans_in(mine).empty()) << "the second program is alive";

  second.kill_it();
  // Exactly one copy is expected, which also shows that the store does not offer its own.
  const std::vector<OrphanCopy> offered = orphans_in(mine);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(read_file(offered[0].path), DOCUMENT);
  EXPECT_EQ(offered[0].info.origin_path, "/s/theirs.MAROLA-Survey");
  EXPECT_EQ(offered[0].info.origin_etag, "etag-1");
  EXPECT_GT(offered[0].info.written, 0);

  // While one program offers them, a third one starting does not.
  RecoveryStore third(folder);
  EXPECT_TRUE(orphans_in(third).empty());
  mine.release_orphans();
  EXPECT_EQ(orphans_in(third).size(), 1u) << "Later gives them back";
}

TEST(RecoveryStore, DiscardRemovesTheCopyItsSidecarAndTheDeadOwnersLock) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  {
    // The closing brace kills this process, so its copy is already an orphan when the store below
    // is made.
    SecondProgram gone(folder, "");
    ASSERT_TRUE(gone.started);
  }
  RecoveryStore store(folder);
  const std::vector<OrphanCopy> offered = orphans_in(store);
  ASSERT_EQ(offered.size(), 1u);
  store.discard(offered[0]);
  // The surviving store has written nothing, so not even a lock of its own is expected in the
  // folder.
  EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << "nothing of the dead program is left";
}

// A copy that is no survey (a torn disk block, a stray file) is reported
// with the reason, moved aside and kept, and not reported a second time.
TEST(RecoveryStore, KeepsADamagedCopyAsideAndSaysWhy) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  // The files are planted before a store exists, so the folder has to be made by hand.
  g_mkdir_with_parents(folder.c_str(), 0700);
  // The hex escape ends at the g, which is no hex digit; a word beginning with a to f would change
  // the byte. The temporary stream closes at the end of the statement, so the file is complete for
  // the scan.
  std::ofstream(folder + "/p1-5.recovery") << "\x01garbage";
  std::ofstream(folder + "/p1-5.info") << "origin=/s/x.MAROLA-Survey\n";
  RecoveryStore store(folder);
  std::vector<DamagedCopy> damaged;
  EXPECT_TRUE(orphans_in(store, &damaged).empty());
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].reason, "Failed to parse survey");
  EXPECT_EQ(damaged[0].kept_at, folder + "/damaged/p1-5.recovery");
  EXPECT_EQ(read_file(damaged[0].kept_at), "\x01garbage");
  EXPECT_TRUE(exists(folder + "/damaged/p1-5.info"));

  damaged.clear();
  // The copy now lies in the damaged subfolder, which the scan does not report from.
  orphans_in(store, &damaged);
  EXPECT_TRUE(damaged.empty());

  // A second damaged copy of the same name keeps the first one.
  std::ofstream(folder + "/p1-5.recovery") << "second";
  orphans_in(store, &damaged);
  ASSERT_EQ(damaged.size(), 1u);
  // The second copy must get another path, since the first still holds its own bytes under the old
  // name.
  EXPECT_EQ(read_file(damaged[0].kept_at), "second");
  EXPECT_EQ(read_file(folder + "/damaged/p1-5.recovery"), "\x01garbage");
}

TEST(RecoveryStore, ACopyWithoutItsSidecarIsStillOffered) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/p7-2.recovery") << DOCUMENT;
  RecoveryStore store(folder);
  const std::vector<OrphanCopy> offered = orphans_in(store);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].info.origin_path, "");
  // Without a sidecar the owner comes from the file name: p7-2 gives p7, the part before the dash.
  EXPECT_EQ(offered[0].info.owner, "p7");
}

// A full state folder: the write fails with a reason and the copy written
// before stays whole.
TEST(RecoveryStore, AFailedWriteKeepsTheLastCopy) {
  TempDir dir;
  RecoveryStore store(dir.file("recovery"));
  const int slot = store.new_slot();
  store.write(slot, DOCUMENT, "", "");
  // Going over the limit raises SIGXFSZ, which would end the test process. Ignored, it lets the
  // write fail with an error the store can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tight = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The first copy
  // of 39 bytes fits in 64, the next one of 239 does not.
  tight.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tight);
  std::string why;
  try {
    store.write(slot, DOCUMENT + std::string(200, ' '), "", "");
  } catch (const Glib::ustring &message) {
    why = message;
  }
  // Restored before the checks, as the limit holds for each file the process writes, not just the
  // store's.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_NE(why.find("File too large"), std::string::npos) << why;
  EXPECT_EQ(read_file(store.copy_path(slot)), DOCUMENT);
  EXPECT_EQ(names_in(dir.file("recovery")).size(), 3u) << "no temporary file left";
}

// Copies asked for one after another land in that order, the last one
// asked for being what stays, each reported done without an error.
TEST(RecoveryStore, WritesAskedForLaterLandInOrder) {
  TempDir dir;
  RecoveryStore store(dir.file("recovery"));
  const int slot = store.new_slot();
  std::vector<std::string> reports;
  for (int n = 1; n <= 20; ++n)
    store.write_later(slot, DOCUMENT + std::to_string(n), "/s/a.MAROLA-Survey", "",
                      [&reports](const std::string &error) { reports.push_back(error); });
  EXPECT_TRUE(store.has_copy(slot)) << "known once the writes asked for are done";
  EXPECT_EQ(read_file(store.copy_path(slot)), DOCUMENT + std::string("20"));
  ASSERT_FALSE(reports.empty());
  for (const std::string &error : reports) EXPECT_EQ(error, "");
  store.write_later(slot, DOCUMENT + std::string("21"), "", "", nullptr);
  store.remove(slot);
  store.wait_written();
  EXPECT_FALSE(exists(store.copy_path(slot))) << "a removal is not undone by a waiting write";
}

// A program killed while its writer thread is busy leaves one complete copy:
// the last one written whole, never a piece of a newer one.
TEST(RecoveryStore, ACrashBetweenWritesLeavesTheLastCompleteCopy) {
  const std::string big(2 * 1024 * 1024, 'x');
  for (const int delay_us : {0, 300, 2000, 10000, 40000}) {
    SCOPED_TRACE(delay_us);
    TempDir dir;
    const std::string folder = dir.file("recovery");
    const pid_t pid = fork();
    if (pid == 0) {
      RecoveryStore store(folder);
      const int slot = store.new_slot();
      store.write(slot, "version 0\n" + big, "", "");
      for (int n = 1; n <= 8; ++n)
        store.write_later(slot, "version " + std::to_string(n) + "\n" + big, "", "", nullptr);
      g_usleep(delay_us);
      raise(SIGKILL);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string copy;
    for (const std::string &name : names_in(folder))
      if (name.size() > 9 && name.compare(name.size() - 9, 9, ".recovery") == 0)
        copy = read_file(folder + "/" + name);
    ASSERT_FALSE(copy.empty()) << "the first copy was on the disk before the crash";
    const std::string::size_type line_end = copy.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_EQ(copy.substr(0, 8), "version ");
    EXPECT_EQ(copy.substr(line_end + 1), big) << "a whole copy, not a piece of one";
  }
}

TEST(Recovery, TheFolderIsInTheUsersStateFolder) {
  EXPECT_EQ(recovery_folder(), std::string(g_get_user_state_dir()) + "/MAROLA-Survey/recovery");
  const char *state = std::getenv("XDG_STATE_HOME");
  // Must stop the test on null, because the next line builds a std::string from the pointer.
  ASSERT_NE(state, nullptr) << "the tests' isolation sets it";
  EXPECT_EQ(recovery_folder(), std::string(state) + "/MAROLA-Survey/recovery");
}

// Unset and empty both leave autosave on; the words that turn it off are matched without regard to
// case. The setting has to be read on each call, since the cases change it within one process.
TEST(Recovery, TheSettingTurnsAutosaveOff) {
  struct Case {
    const char *value;
    bool enabled;
  };
  for (const Case &c :
       {Case{nullptr, true}, Case{"", true}, Case{"on", true}, Case{"1", true}, Case{"off", false},
        Case{"OFF", false}, Case{"no", false}, Case{"false", false}, Case{"0", false}}) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("MAROLA_AUTOSAVE", c.value, 1);
    else
      unsetenv("MAROLA_AUTOSAVE");
    EXPECT_EQ(autosave_enabled(), c.enabled);
  }
  // Leaves the variable unset, so that later tests in this process do not inherit the last case.
  unsetenv("MAROLA_AUTOSAVE");
}

namespace {

mode_t mode_of(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace

// On a shared computer no other account reads a diver's survey: copies and
// sidecars are 0600 whatever the umask, and the state and recovery folders
// are tightened to 0700 when they were looser.
TEST(RecoveryStore, CopiesAndTheirFoldersAreTheDiversAlone) {
  TempDir dir;
  const std::string state = dir.file("MAROLA-Survey");
  const std::string folder = state + "/recovery";
  g_mkdir_with_parents(folder.c_str(), 0755);
  chmod(state.c_str(), 0755);
  chmod(folder.c_str(), 0777);
  const mode_t saved_mask = umask(0);
  testing::internal::CaptureStdout();
  {
    RecoveryStore store(folder);
    const int slot = store.new_slot();
    store.write(slot, DOCUMENT, "/s/a.MAROLA-Survey", "");
    EXPECT_EQ(mode_of(store.copy_path(slot)), 0600u);
    const std::string copy = store.copy_path(slot);
    EXPECT_EQ(mode_of(copy.substr(0, copy.size() - 9) + ".info"), 0600u);
    store.write(slot, DOCUMENT + std::string("<!-- more -->\n"), "/s/a.MAROLA-Survey", "");
    EXPECT_EQ(mode_of(store.copy_path(slot)), 0600u) << "a rewritten copy too";
  }
  umask(saved_mask);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(mode_of(state), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_NE(printed.find("Made " + folder + " readable by its owner only"), std::string::npos)
      << printed;

  // A start of the program tightens them too, before anything is offered.
  chmod(folder.c_str(), 0755);
  RecoveryStore next(folder);
  orphans_in(next);
  EXPECT_EQ(mode_of(folder), 0700u);
}

// A recovery folder that is a symbolic link is neither written through nor
// read; a copy that is one stays where it is, offered to nobody.
TEST(RecoveryStore, SymbolicLinksAreNotFollowed) {
  TempDir dir;
  const std::string elsewhere = dir.file("elsewhere");
  g_mkdir_with_parents(elsewhere.c_str(), 0700);
  std::ofstream(elsewhere + "/p1-1.recovery") << DOCUMENT;
  const std::string linked = dir.file("linked");
  ASSERT_EQ(symlink(elsewhere.c_str(), linked.c_str()), 0);
  testing::internal::CaptureStdout();
  {
    RecoveryStore store(linked);
    EXPECT_TRUE(orphans_in(store).empty());
    EXPECT_THROW(store.write(store.new_slot(), DOCUMENT, "", ""), Glib::ustring);
  }
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find(linked + " is a symbolic link"), std::string::npos) << printed;
  EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"p1-1.recovery"});

  const std::string folder = dir.file("recovery");
  g_mkdir_with_parents(folder.c_str(), 0700);
  const std::string link_copy = folder + "/p2-1.recovery";
  ASSERT_EQ(symlink((elsewhere + "/p1-1.recovery").c_str(), link_copy.c_str()), 0);
  RecoveryStore store(folder);
  std::vector<DamagedCopy> damaged;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(orphans_in(store, &damaged).empty());
  printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(damaged.empty());
  EXPECT_NE(printed.find("Left " + link_copy + " alone"), std::string::npos) << printed;
  struct stat info;
  EXPECT_TRUE(lstat(link_copy.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
}

// What sits under a copy's or a sidecar's name may be anything: only a
// regular file of bounded size is read, and anything else is set aside as
// damaged with its reason, without waiting and without filling memory.
struct OddFileCase {
  const char *name;
  std::function<void(const std::string &copy, const std::string &info)> make;
  const char *reason;
};

class OddRecoveryFile : public testing::TestWithParam<OddFileCase> {};

TEST_P(OddRecoveryFile, IsSetAsideAsDamaged) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  g_mkdir_with_parents(folder.c_str(), 0700);
  const std::string copy = folder + "/p1-1.recovery", info = folder + "/p1-1.info";
  std::ofstream(copy) << DOCUMENT;
  GetParam().make(copy, info);
  alarm(60);  // a FIFO read would wait for ever
  RecoveryStore store(folder);
  std::vector<DamagedCopy> damaged;
  EXPECT_TRUE(orphans_in(store, &damaged).empty());
  alarm(0);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_NE(damaged[0].reason.find(GetParam().reason), std::string::npos) << damaged[0].reason;
  EXPECT_EQ(damaged[0].kept_at, folder + "/damaged/p1-1.recovery");
  EXPECT_EQ(damaged[0].not_moved_because, "");
}

const OddFileCase ODD_FILES[] = {
    {"CopyIsAFifo",
     [](const std::string &copy, const std::string &) {
       unlink(copy.c_str());
       mkfifo(copy.c_str(), 0600);
     },
     "it is not a regular file"},
    {"CopyIsTooLarge",
     [](const std::string &copy, const std::string &) {
       ASSERT_EQ(truncate(copy.c_str(), 5 << 20), 0);
     },
     "is larger than 4.0 MiB (5.0 MiB)"},
    {"SidecarIsAFifo",
     [](const std::string &, const std::string &info) { mkfifo(info.c_str(), 0600); },
     "it is not a regular file"},
    {"SidecarLinksToDevZero",
     [](const std::string &, const std::string &info) { symlink("/dev/zero", info.c_str()); },
     "it is a symbolic link"},
    {"SidecarWithAnOriginOf8MiB",
     [](const std::string &, const std::string &info) {
       std::ofstream(info) << "origin=/" << std::string(8 << 20, 'a') << "\n";
     },
     "is larger than 64 KiB"},
    {"SidecarWithAnOriginLongerThanAnyPath",
     [](const std::string &, const std::string &info) {
       std::ofstream(info) << "origin=/" << std::string(5000, 'a') << "\n";
     },
     "names a saved file longer than any path"},
};

INSTANTIATE_TEST_SUITE_P(RecoveryStore, OddRecoveryFile, testing::ValuesIn(ODD_FILES),
                         [](const testing::TestParamInfo<OddFileCase> &c) {
                           return std::string(c.param.name);
                         });

// A plain file named "damaged" keeps a copy from being moved aside: the
// copy stays where it was, and the report says so.
TEST(RecoveryStore, ACopyThatCannotBeMovedAsideSaysWhereItStayed) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/damaged") << "a plain file";
  std::ofstream(folder + "/p1-5.recovery") << "\x01garbage";
  RecoveryStore store(folder);
  std::vector<DamagedCopy> damaged;
  orphans_in(store, &damaged);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].kept_at, folder + "/p1-5.recovery");
  EXPECT_NE(damaged[0].not_moved_because.find("is not a folder"), std::string::npos)
      << damaged[0].not_moved_because;
  EXPECT_EQ(read_file(folder + "/p1-5.recovery"), "\x01garbage");
  EXPECT_EQ(read_file(folder + "/damaged"), "a plain file");
}

// A value ending in a lone backslash is read as written, without a warning
// from GLib on every read.
TEST(RecoveryStore, ASidecarValueEndingInABackslashIsReadQuietly) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/p1-1.recovery") << DOCUMENT;
  std::ofstream(folder + "/p1-1.info") << "origin=/s/a\\\\b\\\norigin-etag=x\\\\\n";
  static int warnings = 0;
  const guint handler = g_log_set_handler(
      "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
      [](const gchar *, GLogLevelFlags, const gchar *, gpointer) { ++warnings; }, nullptr);
  RecoveryStore store(folder);
  const std::vector<OrphanCopy> offered = orphans_in(store);
  g_log_remove_handler("GLib", handler);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].info.origin_path, "/s/a\\b\\");
  EXPECT_EQ(offered[0].info.origin_etag, "x\\");
  EXPECT_EQ(warnings, 0);
}

namespace {

// The child's run of XdgFolders below: what a fresh process takes as its
// folders once relative XDG values are dropped.
TEST(XdgFoldersChild, PrintsTheFoldersItUses) {
  const char *out = std::getenv("MAROLA_XDG_CHILD_OUT");
  if (!out) GTEST_SKIP() << "run by XdgFolders as a fresh process";
  ignore_relative_xdg_folders();
  std::ofstream(out) << recovery_folder() << "\n"
                     << g_get_user_config_dir() << "\n"
                     << g_get_user_data_dir() << "\n"
                     << (g_getenv("XDG_DATA_DIRS") ? g_getenv("XDG_DATA_DIRS") : "(unset)") << "\n";
}

// A relative XDG value is ignored, as the XDG rule says: GLib reads the
// variables once per process, so each case is a process of its own.
TEST(XdgFolders, RelativeValuesAreIgnored) {
  TempDir dir;
  const std::string out = dir.file("folders");
  const std::string home = g_get_home_dir();
  std::vector<std::string> environment;
  for (char **entry = environ; *entry; ++entry) {
    const std::string setting = *entry;
    if (setting.rfind("XDG_", 0) != 0) environment.push_back(setting);
  }
  for (const char *setting : {"XDG_STATE_HOME=relative/state", "XDG_CONFIG_HOME=./config",
                              "XDG_DATA_HOME=data", "XDG_DATA_DIRS=share:/usr/share::here"})
    environment.push_back(setting);
  environment.push_back("MAROLA_XDG_CHILD_OUT=" + out);
  std::vector<char *> envp;
  for (std::string &setting : environment) envp.push_back(&setting[0]);
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char filter[] = "--gtest_filter=XdgFoldersChild.*";
  char *argv[] = {self, filter, nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(out), home + "/.local/state/MAROLA-Survey/recovery\n" + home + "/.config\n" +
                                home + "/.local/share\n/usr/share\n");
}

}  // namespace

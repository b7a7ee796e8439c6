// Recovery copies: written atomically beside a sidecar, owned through a
// lock the kernel drops with its process, offered only when their owner is
// gone, and never deleted because they could not be read.
#include "core/survey/recovery.h"

#include <fcntl.h>
#include <glib.h>
#include <glibmm/ustring.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp-dir.h"
#include "core/survey/survey-file-write.h"

namespace {

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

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
  if (read_file(path).rfind("<?xml", 0) != 0) throw Glib::ustring("Failed to parse survey");
}

std::vector<OrphanCopy> orphans_in(RecoveryStore &store,
                                   std::vector<DamagedCopy> *damaged = nullptr) {
  std::vector<DamagedCopy> ignored;
  return store.take_orphans(refuse_junk, damaged ? *damaged : ignored);
}

const char *const DOCUMENT = "<?xml version=\"1.0\"?>\n<MAROLA-Survey/>\n";

// Another running copy of the program: it writes one copy and waits to be
// killed, holding its lock meanwhile.
class SecondProgram {
 public:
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
    close(ready[1]);
    char byte;
    started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~SecondProgram() { kill_it(); }
  void kill_it() {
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
  const std::string info =
      read_file(store.copy_path(slot).substr(0, store.copy_path(slot).size() - 9) + ".info");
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
  EXPECT_EQ(names_in(dir.file("recovery")).size(), 1u) << "only the lock is left";
}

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
    SecondProgram gone(folder, "");
    ASSERT_TRUE(gone.started);
  }
  RecoveryStore store(folder);
  const std::vector<OrphanCopy> offered = orphans_in(store);
  ASSERT_EQ(offered.size(), 1u);
  store.discard(offered[0]);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << "nothing of the dead program is left";
}

// A copy that is no survey (a torn disk block, a stray file) is reported
// with the reason, moved aside and kept, and not reported a second time.
TEST(RecoveryStore, KeepsADamagedCopyAsideAndSaysWhy) {
  TempDir dir;
  const std::string folder = dir.file("recovery");
  g_mkdir_with_parents(folder.c_str(), 0700);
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
  orphans_in(store, &damaged);
  EXPECT_TRUE(damaged.empty());

  // A second damaged copy of the same name keeps the first one.
  std::ofstream(folder + "/p1-5.recovery") << "second";
  orphans_in(store, &damaged);
  ASSERT_EQ(damaged.size(), 1u);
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
  EXPECT_EQ(offered[0].info.owner, "p7");
}

// A full state folder: the write fails with a reason and the copy written
// before stays whole.
TEST(RecoveryStore, AFailedWriteKeepsTheLastCopy) {
  TempDir dir;
  RecoveryStore store(dir.file("recovery"));
  const int slot = store.new_slot();
  store.write(slot, DOCUMENT, "", "");
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tight);
  std::string why;
  try {
    store.write(slot, DOCUMENT + std::string(200, ' '), "", "");
  } catch (const Glib::ustring &message) {
    why = message;
  }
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
  ASSERT_NE(state, nullptr) << "the tests' isolation sets it";
  EXPECT_EQ(recovery_folder(), std::string(state) + "/MAROLA-Survey/recovery");
}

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
  unsetenv("MAROLA_AUTOSAVE");
}

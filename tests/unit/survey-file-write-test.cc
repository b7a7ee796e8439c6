// Replacing a survey file: never a partial file, never someone else's
// changes overwritten, nothing left behind when a write fails.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <glibmm/ustring.h>
#include <gtest/gtest.h>

#include "../support/temp-dir.h"
#include "core/survey/survey-file-write.h"

namespace {

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> names_in(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// As an editor that writes the file in place a moment later would.
void edit_in_place(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
  clock_gettime(CLOCK_REALTIME, &later[1]);
  later[1].tv_sec += 2;
  utimensat(AT_FDCWD, path.c_str(), later, 0);
}

std::string big_text(char fill, size_t size) {
  std::string text(size, fill);
  text.front() = '<';
  text.back() = '>';
  return text;
}

TEST(ReplaceSurveyFile, CreatesAndReplacesWithTheTagItLastWrote) {
  TempDir dir;
  const std::string path = dir.file("a.MAROLA-Survey");
  const std::string first = replace_survey_file(path, "one", "");
  EXPECT_EQ(read_file(path), "one");
  EXPECT_EQ(first, survey_file_etag(path));

  const std::string second = replace_survey_file(path, "two", first);
  EXPECT_EQ(read_file(path), "two");
  EXPECT_NE(second, first) << "every save is a new file, so a new tag";
  EXPECT_EQ(second, survey_file_etag(path));
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"a.MAROLA-Survey"});
}

TEST(ReplaceSurveyFile, AMovedFileKeepsItsTag) {
  TempDir dir;
  const std::string tag = replace_survey_file(dir.file("a"), "one", "");
  ASSERT_EQ(rename(dir.file("a").c_str(), dir.file("b").c_str()), 0);
  EXPECT_EQ(survey_file_etag(dir.file("b")), tag);
  EXPECT_NO_THROW(replace_survey_file(dir.file("b"), "two", tag));
}

TEST(ReplaceSurveyFile, NewFilesGetTheUsualModeAndReplacedOnesKeepTheirs) {
  TempDir dir;
  const mode_t mask = umask(022);
  const std::string path = dir.file("a");
  std::string tag = replace_survey_file(path, "one", "");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  chmod(path.c_str(), 0600);
  tag = survey_file_etag(path);
  replace_survey_file(path, "two", tag);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  umask(mask);
}

// Someone else's file at the path: changed since our last write, there
// although we never wrote it, or created while we were writing ours.
TEST(ReplaceSurveyFile, NeverOverwritesAFileChangedByAnotherProgram) {
  struct Case {
    const char *name;
    bool write_first;
    bool pass_tag;
  };
  for (const Case &c : {Case{"edited after our save", true, true},
                        Case{"there although never written by us", false, false},
                        Case{"edited, and we hold no tag", true, false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("a.MAROLA-Survey");
    std::string tag;
    if (c.write_first) tag = replace_survey_file(path, "ours", "");
    edit_in_place(path, "theirs");
    try {
      replace_survey_file(path, "ours again", c.pass_tag ? tag : "");
      ADD_FAILURE() << "the write went through";
    } catch (const Glib::ustring &message) {
      EXPECT_EQ(message, FILE_CHANGED_MESSAGE);
    }
    EXPECT_EQ(read_file(path), "theirs");
    EXPECT_EQ(names_in(dir.path).size(), 1u) << "the temporary file is gone";
  }
}

TEST(ReplaceSurveyFile, RecreatesAFileThatWasDeleted) {
  TempDir dir;
  const std::string path = dir.file("a");
  const std::string tag = replace_survey_file(path, "one", "");
  unlink(path.c_str());
  EXPECT_NO_THROW(replace_survey_file(path, "two", tag));
  EXPECT_EQ(read_file(path), "two");
}

TEST(ReplaceSurveyFile, AMissingFolderSaysWhich) {
  TempDir dir;
  try {
    replace_survey_file(dir.file("gone/a"), "one", "");
    ADD_FAILURE() << "the write went through";
  } catch (const Glib::ustring &message) {
    EXPECT_NE(message.raw().find("Could not create " + dir.file("gone/")), std::string::npos)
        << message;
    EXPECT_NE(message.raw().find("No such file or directory"), std::string::npos) << message;
  }
}

// A write that stops part-way, as on a full disk: the file-size limit makes
// the kernel refuse the rest, in a child so that the limit stays there.
TEST(ReplaceSurveyFile, AWriteThatFailsPartWayLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("a.MAROLA-Survey");
  const std::string old_text = big_text('o', 1000);
  const std::string tag = replace_survey_file(path, old_text, "");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string said = "no failure";
    try {
      replace_survey_file(path, big_text('n', 1 << 20), tag);
    } catch (const Glib::ustring &message) {
      said = message.raw();
    }
    ssize_t ignored = write(pipe_ends[1], said.data(), said.size());
    (void)ignored;
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(said.find("Could not write"), std::string::npos) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(read_file(path), old_text);
  EXPECT_EQ(survey_file_etag(path), tag);
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"a.MAROLA-Survey"});
}

// A child saves two large texts by turns until it is killed at a random
// moment; the file must then be one of them, whole, every time.
TEST(ReplaceSurveyFile, AKillDuringASaveLeavesAWholeFile) {
  TempDir dir;
  const std::string path = dir.file("a.MAROLA-Survey");
  const std::string texts[2] = {big_text('a', 3 << 20), big_text('b', 2 << 20)};
  replace_survey_file(path, texts[0], "");
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  int both_seen[2] = {0, 0};
  constexpr int ROUNDS = 60;
  for (int round = 0; round < ROUNDS; round++) {
    const pid_t child = fork();
    if (child == 0) {
      std::string tag = survey_file_etag(path);
      for (int i = 0;; i++) tag = replace_survey_file(path, texts[i % 2 == 0 ? 1 : 0], tag);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string now = read_file(path);
    const bool whole = now == texts[0] || now == texts[1];
    ASSERT_TRUE(whole) << "round " << round << ": " << now.size() << " bytes";
    both_seen[now == texts[1] ? 1 : 0]++;
    // What a kill leaves behind is only ever a temporary file beside it.
    for (const std::string &name : names_in(dir.path)) {
      if (name == "a.MAROLA-Survey") continue;
      EXPECT_TRUE(is_temporary_save_name(name)) << name;
      unlink(dir.file(name).c_str());
    }
  }
  RecordProperty("rounds_ending_old", both_seen[0]);
  RecordProperty("rounds_ending_new", both_seen[1]);
  std::printf("kill rounds: %d ended with text a, %d with text b\n", both_seen[0], both_seen[1]);
}

// The temporary file's name holds nothing of the survey's: a name that just
// fits the file system's limit can still be saved.
TEST(ReplaceSurveyFile, ANameOfTheLongestLengthCanBeWritten) {
  TempDir dir;
  const std::string name = std::string(255 - 14, 'n') + ".MAROLA-Survey";
  const std::string path = dir.file(name);
  replace_survey_file(path, "<a/>", "");
  EXPECT_EQ(read_file(path), "<a/>");
  EXPECT_EQ(names_in(dir.path), std::vector<std::string>{name});
}

// What interrupted saves leave behind goes once it is older than a save
// takes; nothing else in the folder is touched.
TEST(RemoveStaleSaveFiles, RemovesOnlyOldTemporaryFilesOfThisProgram) {
  TempDir dir;
  const std::time_t now = std::time(nullptr);
  struct Case {
    std::string name;
    long age_seconds;
    bool removed;
  };
  const Case cases[] = {
      {".a.MAROLA-Survey.saving-Ab12Cd", 3600, true},  // from an older save
      {".MAROLA-Survey.saving-x9Y8z7", 3600, true},
      {".MAROLA-Survey.saving-recent", 60, false},  // a save may still be running
      {".MAROLA-Survey.saving-Ab12C", 3600, false},
      {".MAROLA-Survey.saving-Ab12Cd.bak", 3600, false},
      {".MAROLA-Survey.saving-Ab1_Cd", 3600, false},
      {"MAROLA-Survey.saving-Ab12Cd", 3600, false},
      {".saving-Ab12Cd", 3600, false},
      {"a.MAROLA-Survey", 3600, false},
  };
  for (const Case &c : cases) {
    const std::string path = dir.write(c.name, "<partial");
    struct timespec times[2] = {{now - c.age_seconds, 0}, {now - c.age_seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // A folder and a link with such a name are no files of a save.
  const std::string folder = dir.file(".b.MAROLA-Survey.saving-Ab12Cd");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink("a.MAROLA-Survey", dir.file(".c.MAROLA-Survey.saving-Ab12Cd").c_str()), 0);

  testing::internal::CaptureStdout();
  remove_stale_save_files(dir.path, now);
  const std::string printed = testing::internal::GetCapturedStdout();
  std::string expected_lines;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(access(dir.file(c.name).c_str(), F_OK) != 0, c.removed);
    if (c.removed) {
      EXPECT_NE(printed.find("Removed " + dir.file(c.name) +
                             ", left behind by a save that was interrupted\n"),
                std::string::npos)
          << printed;
    }
  }
  EXPECT_EQ(access(folder.c_str(), F_OK), 0);
  struct stat link_info;
  EXPECT_EQ(lstat(dir.file(".c.MAROLA-Survey.saving-Ab12Cd").c_str(), &link_info), 0);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
}

}  // namespace

namespace {

// A save that stalls while it writes its temporary file (a hung network
// folder) in a process of its own; its file is old by the clock, as after
// a clock step, but the save still holds it.
TEST(RemoveStaleSaveFiles, SkipsTheFileOfASaveStillRunning) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t saver = fork();
  if (saver == 0) {
    close(ready[0]);
    std::string name;
    const int fd = create_locked_save_file(dir.path, name);
    const ssize_t partial = write(fd, "<partial", 8);
    const ssize_t said = write(ready[1], name.c_str(), name.size());
    (void)partial;
    (void)said;
    for (;;) pause();
  }
  close(ready[1]);
  char got[4096];
  const ssize_t length = read(ready[0], got, sizeof got);
  close(ready[0]);
  ASSERT_GT(length, 0);
  const std::string temp(got, static_cast<size_t>(length));
  const std::time_t now = std::time(nullptr);
  struct timespec old[2] = {{now - 3600, 0}, {now - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, temp.c_str(), old, 0), 0);

  testing::internal::CaptureStdout();
  remove_stale_save_files(dir.path, now);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(access(temp.c_str(), F_OK), 0) << "the running save keeps its file";

  kill(saver, SIGKILL);
  waitpid(saver, nullptr, 0);
  testing::internal::CaptureStdout();
  remove_stale_save_files(dir.path, now);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Removed " + temp), std::string::npos);
  EXPECT_NE(access(temp.c_str(), F_OK), 0) << "once its save is gone";
}

}  // namespace

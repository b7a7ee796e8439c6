#pragma once

#include <ctime>
#include <string>

// The entity tag of the file at `path`: its modification time, inode and
// size. Every save writes a new inode, so even two saves within one tick of
// the file system's clock get different tags. Empty when there is no file.
std::string survey_file_etag(const std::string &path);

// Replaces, or creates, the file at `path` with `text` so that a crash, a
// kill or a full disk at any moment leaves either the old complete file or
// the new complete one: the text goes to a temporary file in the same
// folder, is synced, and only then renamed over `path`.
//
// `expected_etag` is the tag of the file as this survey last wrote or read
// it. When a file is at `path` with another tag (or with any tag while
// `expected_etag` is empty), someone else has changed or created it since,
// and the write fails rather than overwrite their work; a file that is not
// there is created, and fails too when one appears meanwhile.
//
// The new file has `mode` when it is given (0 or more); otherwise a replaced
// file keeps its mode and a new one gets what the user's umask allows.
//
// Returns the new file's tag. Throws a Glib::ustring saying what went wrong;
// the old file is then left as it was and no temporary file remains.
std::string replace_survey_file(const std::string &path, const std::string &text,
                                const std::string &expected_etag, int mode = -1);

// A file written in pieces by the same rules: the pieces go to a temporary
// file in the same folder, and only commit() puts the synced whole in place,
// so a failure at any point leaves the old file, or none. Dropped without
// commit(), the temporary file goes and `path` is untouched. Throws what
// replace_survey_file throws.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string &path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter &) = delete;
  SafeFileWriter &operator=(const SafeFileWriter &) = delete;

  void append(const std::string &text);
  // Returns the new file's tag; `expected_etag` and `mode` as for
  // replace_survey_file.
  std::string commit(const std::string &expected_etag, int mode = -1);

 private:
  void flush();

  std::string path;
  std::string temp_name;
  std::string pending;
  int fd = -1;
  int held = -1;  // keeps the lock past the checked close
  bool kept = false;
};

// The message replace_survey_file throws for a file changed by someone else.
extern const char *const FILE_CHANGED_MESSAGE;

// True for the name of a temporary file a save is writing (or one a killed
// save left behind): such a file is never a survey to list or upload.
bool is_unfinished_save_name(const std::string &name);

// True for exactly the names of this program's temporary files: "." NAME
// ".saving-" and six letters or digits.
bool is_temporary_save_name(const std::string &name);

// Creates the temporary file a save writes in `folder` (0600 until it is
// filled) and returns it open for writing, its name in `name`. The file is
// locked for as long as the returned descriptor, or any duplicate of it, is
// open: the lock tells remove_stale_save_files that a save still holds it.
// Throws a Glib::ustring saying what went wrong, naming `saved_path` (the
// file the save is for, the one the user knows) when given.
int create_locked_save_file(const std::string &folder, std::string &name,
                            const std::string &saved_path = "");

// Removes the temporary files that interrupted saves (a kill, a power loss)
// left in a survey folder: only regular files with such a name, only those
// older than a save can take and that no running save holds locked (a
// stalled save, a clock step, a network folder), each with a console line.
void remove_stale_save_files(const std::string &folder, std::time_t now);

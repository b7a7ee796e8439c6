#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/ordered-writer.h"

// Recovery copies: while a window holds unsaved changes, the document that
// saving would write is kept in a per-user state folder, so that a killed
// or crashed program loses nothing. The folder is never a survey folder:
// nothing in it is listed, uploaded or opened as a saved survey.
//
// Each running program owns its copies through a lock file that it holds
// with flock for as long as it runs; the kernel releases that lock when the
// process ends however it ends, so a copy whose owner's lock can be taken
// belongs to nobody and is offered at the next start.
//
//   <owner>.lock                 the owner's lock
//   <owner>-<slot>.recovery      the survey document of one window
//   <owner>-<slot>.info          where it came from, when, and who owns it
//   damaged/                     copies that are not a readable survey
//
// The state folder and this one are the diver's alone (0700, tightened when
// looser), copies and sidecars 0600; a folder or copy that is a symbolic
// link is not followed. Copies and sidecars are read only as regular files
// of bounded size.

// $XDG_STATE_HOME/MAROLA-Survey/recovery (GLib's user state folder).
std::string recovery_folder();

// False when MAROLA_AUTOSAVE is "off", "no", "false" or "0" (any case):
// no copy is written, and none is offered at start-up.
bool autosave_enabled();

// What a recovery needs beside the document.
struct RecoveryInfo {
  std::string origin_path;  // the saved file the survey came from; empty if never saved
  std::string origin_etag;  // that file's entity tag as the window knew it
  gint64 written = 0;       // seconds since 1970, when the copy was last written
  std::string owner;        // the owning program's token
  long pid = 0;             // the owning process, for people reading the folder
};

// A copy that no running program owns.
struct OrphanCopy {
  std::string path;       // the document
  std::string info_path;  // its sidecar (may be missing)
  RecoveryInfo info;      // origin empty when the sidecar is missing or unreadable
};

// A copy that is not a readable survey, moved aside into damaged/ (or left
// where it was when it could not be moved).
struct DamagedCopy {
  std::string kept_at;
  std::string reason;
  std::string not_moved_because;  // empty when it was moved into damaged/
};

class RecoveryStore {
 public:
  explicit RecoveryStore(std::string folder);
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore &) = delete;
  RecoveryStore &operator=(const RecoveryStore &) = delete;

  const std::string &folder() const { return folder_path; }
  // This program's token, taken (with its lock) on first use.
  const std::string &owner();

  // A new slot number for one window's copy.
  int new_slot();
  // Writes the slot's copy and its sidecar with the atomic replace of saving.
  // A text equal to what the slot holds on disk is not written again.
  // Throws a Glib::ustring saying what went wrong; the previous copy stays.
  void write(int slot, const std::string &text, const std::string &origin_path,
             const std::string &origin_etag);
  // The same write on the store's writer thread, so that the caller's thread
  // does no file work: writes happen in the order asked, a later text of the
  // slot replacing one not yet begun. `done` runs on that thread, with the
  // empty text or why the write failed.
  using Done = std::function<void(const std::string &error)>;
  void write_later(int slot, const std::string &text, const std::string &origin_path,
                   const std::string &origin_etag, Done done);
  // Returns once every write asked for so far is on the disk or has failed.
  bool wait_written() { return writer.wait_idle(); }
  // Removes the slot's copy and sidecar (nothing when there is none); a
  // write still waiting is dropped first.
  void remove(int slot);
  // Removes this program's copies that came from `origin_path`.
  void remove_copies_of(const std::string &origin_path);
  // Whether the slot's copy is on the disk once the writes asked for are.
  bool has_copy(int slot);
  std::string copy_path(int slot);

  // Copies whose owner is no longer running, sorted by path. Their owners'
  // locks are held by this program from now on, so no other program offers
  // them too, until release_orphans or the end of this program. `check`
  // reads a copy and throws why it is not a survey; such copies, those that
  // are no regular file or too large and those with a sidecar that cannot
  // be read, are moved into damaged/ and listed in `damaged`.
  using Check = std::function<void(const std::string &path)>;
  std::vector<OrphanCopy> take_orphans(const Check &check, std::vector<DamagedCopy> &damaged);
  // Deletes an orphan's files; its owner's lock file goes with the last one.
  void discard(const OrphanCopy &copy);
  // Lets other programs offer the orphans not discarded (the "Later" answer).
  void release_orphans();

 private:
  std::string slot_base(int slot);
  void forget_dead_owner(const std::string &token);
  // On the writer thread.
  void write_files(int slot, const std::string &text, const std::string &origin_path,
                   const std::string &origin_etag);
  // Makes the folders private once; false, after one console line, when the
  // recovery folder cannot be used (a symbolic link, not a folder).
  bool folder_usable();
  DamagedCopy set_aside(const OrphanCopy &copy, const std::string &reason);

  bool folder_checked = false;
  std::string folder_problem;  // set once, before any write is handed on

  std::string folder_path;
  std::string token;
  int lock_fd = -1;
  int next_slot = 1;
  struct Slot {
    std::string text;
    std::string origin;
  };
  std::map<int, Slot> slots;  // what is on the disk; the writer thread adds to it
  std::mutex slots_lock;
  std::map<std::string, int> orphan_locks;  // dead owner's token -> its lock, held
  // Last: its jobs use the members above.
  OrderedWriter writer;
};

// The store of this program, over recovery_folder().
RecoveryStore &program_recovery_store();

// The time of a copy as the recovery dialog shows it, in local time:
// "2026-12-18 20:31".
std::string recovery_time_text(gint64 written);

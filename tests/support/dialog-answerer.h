#pragma once

// Answers the dialogs that an action opens, the way a user would: by their
// buttons.
//
//   DialogAnswerer dialogs;
//   dialogs.answer("gtk-cancel");          // script, in the order they come
//   window->location_page->subregion_box->set_active(1);
//   ASSERT_EQ(dialogs.seen().size(), 1u);
//   EXPECT_EQ(dialogs.last().title, "Clear selected species?");
//
// While it lives, a timeout polls the toplevels.  It fires inside a dialog's
// own nested loop (Gtk::Dialog::run), finds the visible dialog, records its
// title, text and buttons, and clicks the next scripted button.  A button is
// named by its label as set ("gtk-yes", "_OK") or without underscores
// ("OK", "Close").  A dialog nobody scripted, or a scripted button the
// dialog lacks, is a test failure and the dialog is closed, so a test never
// hangs on it.  Scripted answers left over at destruction fail the test.
// A dialog that stays on screen after its answer (a file chooser waiting
// for the question its choice raised) is not answered again until it has
// been hidden.  An answer may wait for the dialog to be ready, for example
// until a file chooser has selected a file:
//
//   dialogs.answer("gtk-open", [&](GtkDialog *d) { return chose(d, path); });
//
// DialogAnswerer::CLOSE closes the dialog from its window frame instead;
// DialogAnswerer::PRESS_ENTER presses Return through the X server, as a
// hasty user would, and `answered` names the button that answered it.
//
// The progress dialog of a server exchange (named "progress-dialog") is left
// alone, since it closes by itself, unless the next scripted answer was
// queued with answer_progress: then it is recorded and answered like the others.
#include <gtkmm.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class DialogAnswerer {
public:
  struct Seen {
    std::string title;
    std::string text;           // message dialogs: the primary text; others: their labels
    std::string secondary_text; // message dialogs only
    std::vector<std::string> buttons;
    std::string focused_button; // the button Enter would press; empty when none has focus
    std::string answered; // the button clicked; empty when closed as unscripted
  };

  // The answer that closes a dialog from its frame, as its close button would.
  static constexpr const char *CLOSE = "(closed from its frame)";
  // The answer that presses Return in the dialog.
  static constexpr const char *PRESS_ENTER = "(Return pressed)";

  DialogAnswerer();
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer &) = delete;
  DialogAnswerer &operator=(const DialogAnswerer &) = delete;

  // Queues the button that answers the next dialog; `ready`, when given, is
  // asked on every poll and the button is clicked once it answers true.
  DialogAnswerer &answer(const std::string &button,
                         std::function<bool(GtkDialog *)> ready = nullptr);
  // Queues the button that answers the next progress dialog.
  DialogAnswerer &answer_progress(const std::string &button,
                                  std::function<bool(GtkDialog *)> ready = nullptr);
  // How many progress dialogs have been shown while it lived.
  int progress_dialogs_shown() const { return progress_shown; }
  const std::vector<Seen> &seen() const { return dialogs_seen; }
  // The last dialog seen; fails the test when there was none.
  const Seen &last() const;

private:
  bool poll();
  void handle(GtkDialog *dialog);
  void press_enter(GtkDialog *dialog, std::vector<std::pair<std::string, int>> buttons);

  struct Answer {
    std::string button;
    std::function<bool(GtkDialog *)> ready;
    bool progress = false;
  };
  int progress_shown = 0;
  std::deque<Answer> script;
  std::vector<Seen> dialogs_seen;
  sigc::connection timer;
};

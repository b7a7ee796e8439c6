/*
 * Answers the dialogs a test opens, from a queue of scripted button labels. A timer looks through
 * the top-level windows, and because it runs in the default main loop it also fires while a dialog
 * blocks its caller. Each new dialog is read, recorded for the test to inspect and sent the
 * response of the next scripted button. Scripts must therefore be queued before the action that
 * opens the dialog. A dialog without an answer and an answer without a dialog both fail the test.
 */
#include "dialog-answerer.h"

#include "x-keys.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Turns "_Close" into "Close", so scripts can leave out the mnemonic; stock names such as
// "gtk-cancel" pass unchanged.
std::string without_underscores(std::string label) {
  label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
  return label;
}

void collect(GtkWidget *widget, GtkDialog *dialog, std::vector<std::string> &labels,
             std::vector<std::pair<std::string, int>> &buttons) {
  if (GTK_IS_BUTTON(widget)) {
    int response = gtk_dialog_get_response_for_widget(dialog, widget);
    const char *label = gtk_button_get_label(GTK_BUTTON(widget));
    // A button that has no response in this dialog, such as one inside its content, can't answer
    // it and is left out.
    if (response != GTK_RESPONSE_NONE && gtk_widget_get_visible(widget))
      buttons.emplace_back(label ? label : "", response);
    // A button is a container too; going on would add its caption to the dialog's text.
    return;
  }
  if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) {
    labels.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *child = children; child; child = child->next)
      collect(GTK_WIDGET(child->data), dialog, labels, buttons);
    // Only the list belongs to the caller; the widgets in it stay with their container.
    g_list_free(children);
  }
}

// Marks a dialog answered until it is hidden, so that one still on screen
// while its caller works on is not answered twice.
const char *const ANSWERED = "dialog-answerer-answered";

void forget_answer(GtkWidget *dialog, gpointer) {
  g_object_set_data(G_OBJECT(dialog), ANSWERED, nullptr);
}

void remember_answer(GtkDialog *dialog) {
  static const char *const HOOKED = "dialog-answerer-hooked";
  g_object_set_data(G_OBJECT(dialog), ANSWERED, GINT_TO_POINTER(1));
  // A dialog that is shown repeatedly gets its hide handler only once, however often it is
  // answered.
  if (g_object_get_data(G_OBJECT(dialog), HOOKED)) return;
  g_object_set_data(G_OBJECT(dialog), HOOKED, GINT_TO_POINTER(1));
  g_signal_connect(dialog, "hide", G_CALLBACK(forget_answer), nullptr);
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

} // namespace

DialogAnswerer::DialogAnswerer() {
  timer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &DialogAnswerer::poll), 30);
}

DialogAnswerer::~DialogAnswerer() {
  // The timer calls into this object, so it has to stop before the object is gone.
  timer.disconnect();
  EXPECT_TRUE(script.empty()) << script.size() << " scripted dialog answer(s) never used, first "
                              << (script.empty() ? "" : script.front().button);
}

DialogAnswerer &DialogAnswerer::answer(const std::string &button,
                                       std::function<bool(GtkDialog *)> ready) {
  // An empty ready function means the dialog is answered as soon as it is seen.
  script.push_back({button, std::move(ready)});
  return *this;
}

DialogAnswerer &DialogAnswerer::answer_progress(const std::string &button,
                                                std::function<bool(GtkDialog *)> ready) {
  script.push_back({button, std::move(ready), true});
  return *this;
}

const DialogAnswerer::Seen &DialogAnswerer::last() const {
  // Gives the returned reference something to refer to when no dialog was recorded.
  static const Seen none;
  EXPECT_FALSE(dialogs_seen.empty()) << "no dialog was shown";
  return dialogs_seen.empty() ? none : dialogs_seen.back();
}

bool DialogAnswerer::poll() {
  // A dialog answered in an earlier poll has been hidden or destroyed by its
  // caller since: run() returns before the loop polls again.  One that is
  // visible now has been shown (again) and needs an answer.
  static const char *const COUNTED = "dialog-answerer-counted";
  // Dialogs are gathered first and answered afterwards, since an answer can hide or destroy
  // windows while the list is being walked.
  std::vector<GtkDialog *> visible;
  GList *toplevels = gtk_window_list_toplevels();
  for (GList *item = toplevels; item; item = item->next) {
    if (!GTK_IS_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data)) ||
        g_object_get_data(G_OBJECT(item->data), ANSWERED))
      continue;
    if (std::string(gtk_widget_get_name(GTK_WIDGET(item->data))) == "progress-dialog") {
      // Counts a progress dialog once, although it is met again on every poll while it stays open.
      if (!g_object_get_data(G_OBJECT(item->data), COUNTED)) {
        g_object_set_data(G_OBJECT(item->data), COUNTED, GINT_TO_POINTER(1));
        ++progress_shown;
      }
      // Progress dialogs are left to finish by themselves unless the next scripted answer is meant
      // for one.
      if (script.empty() || !script.front().progress) continue;
    }
    visible.push_back(GTK_DIALOG(item->data));
  }
  g_list_free(toplevels);
  for (GtkDialog *dialog : visible)
    handle(dialog);
  // Returning false would end the timer after one poll.
  return true;
}

void DialogAnswerer::handle(GtkDialog *dialog) {
  // Neither the dialog nor the script has been touched yet, so the next poll simply tries again.
  if (!script.empty() && script.front().ready && !script.front().ready(dialog)) return;
  // A key can only go to a window the X server shows.
  if (!script.empty() && script.front().button == PRESS_ENTER &&
      !gdk_window_is_viewable(gtk_widget_get_window(GTK_WIDGET(dialog))))
    return;
  Seen seen;
  const char *title = gtk_window_get_title(GTK_WINDOW(dialog));
  seen.title = title ? title : "";
  std::vector<std::string> labels;
  std::vector<std::pair<std::string, int>> buttons;
  // Buttons may sit in a header bar or action area, so search the whole dialog.
  collect(GTK_WIDGET(dialog), dialog, labels, buttons);
  // Keeps the first of several equal labels in the order found; the full list stays in buttons for
  // matching.
  std::set<std::string> unique;
  for (const auto &button : buttons)
    if (unique.insert(button.first).second)
      seen.buttons.push_back(button.first);
  GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (focus && GTK_IS_BUTTON(focus)) {
    const char *label = gtk_button_get_label(GTK_BUTTON(focus));
    seen.focused_button = label ? label : "";
  }
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    gchar *text = nullptr, *secondary = nullptr;
    // g_object_get hands out copies of string properties, so both are freed below.
    g_object_get(dialog, "text", &text, "secondary-text", &secondary, nullptr);
    seen.text = text ? text : "";
    seen.secondary_text = secondary ? secondary : "";
    g_free(text);
    g_free(secondary);
  } else {
    std::vector<std::string> content;
    std::vector<std::pair<std::string, int>> ignored;
    collect(gtk_dialog_get_content_area(dialog), dialog, content, ignored);
    seen.text = joined(content);
  }

  // This is the response of a dialog closed by its window. It serves CLOSE and also the failure
  // cases, so a dialog nobody expected still goes away and the test can end.
  int response = GTK_RESPONSE_DELETE_EVENT;
  bool is_progress = std::string(gtk_widget_get_name(GTK_WIDGET(dialog))) == "progress-dialog";
  // The script is not advanced here, so the progress answer remains for the dialog it was written
  // for.
  if (!script.empty() && script.front().progress && !is_progress) {
    ADD_FAILURE() << "dialog \"" << seen.title << "\" came before the scripted progress dialog: "
                  << seen.text;
  } else if (script.empty()) {
    ADD_FAILURE() << "unscripted dialog \"" << seen.title << "\": " << seen.text;
  } else {
    std::string wanted = script.front().button;
    script.pop_front();
    auto match = std::find_if(buttons.begin(), buttons.end(), [&wanted](const auto &button) {
      return button.first == wanted || without_underscores(button.first) == wanted;
    });
    if (wanted == PRESS_ENTER) {
      dialogs_seen.push_back(seen);
      remember_answer(dialog);
      press_enter(dialog, buttons);
      return;
    }
    if (wanted == CLOSE) {
      seen.answered = wanted;
    } else if (match == buttons.end()) {
      ADD_FAILURE() << "dialog \"" << seen.title << "\" has no button " << wanted;
    } else {
      seen.answered = wanted;
      response = match->second;
    }
  }
  dialogs_seen.push_back(seen);
  // Has to come before the response: a handler may hide the dialog at once, and a mark set after
  // that would stay and make the next showing go unanswered.
  remember_answer(dialog);
  gtk_dialog_response(dialog, response);
}

void DialogAnswerer::press_enter(GtkDialog *dialog,
                                 std::vector<std::pair<std::string, int>> buttons) {
  // An index still names this entry after later dialogs have been appended.
  const size_t index = dialogs_seen.size() - 1;
  // The handler has to disconnect itself, but the connection exists only after connect returns, so
  // both share it through this pointer.
  auto connection = std::make_shared<sigc::connection>();
  *connection = Glib::wrap(dialog)->signal_response().connect(
      [this, index, buttons, connection](int response) {
        // Kept when no button has the response that arrived, for example "(response -4)".
        std::string answered = "(response " + std::to_string(response) + ")";
        for (const auto &button : buttons)
          if (button.second == response) answered = button.first;
        dialogs_seen[index].answered = answered;
        // One use only, so a later response of a reused dialog can't overwrite this entry.
        connection->disconnect();
      });
  // Through the X server, as a keyboard would.
  EXPECT_TRUE(press_key_through_x(gtk_widget_get_window(GTK_WIDGET(dialog)), GDK_KEY_Return));
}

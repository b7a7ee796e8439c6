// The program's reports as the user sees them: real modal message dialogs.
#include "gui/base/gtk-presenter.h"

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/base/icons.h"
#include "core/base/report.h"

namespace {

// What one dialog looked like, copied while it was open, so that a test can check it after the
// dialog has been answered.
struct Shown {
  std::string title;
  std::string text;
  bool markup = false;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  bool modal = false;
  std::vector<std::string> buttons;
  int icons = 0;
};

void collect_buttons(GtkWidget *widget, std::vector<std::string> &labels) {
  if (GTK_IS_BUTTON(widget)) {
    const char *label = gtk_button_get_label(GTK_BUTTON(widget));
    // A button without a label is kept as an empty string, so the number of buttons still comes
    // out right.
    labels.emplace_back(label ? label : "");
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *c = children; c; c = c->next) collect_buttons(GTK_WIDGET(c->data), labels);
    // Only the list belongs to the caller; the widgets in it stay with their container and must
    // not be released here.
    g_list_free(children);
  }
}

// Records the first message dialog that shows and closes it by its button.
class DialogWatcher {
 public:
  DialogWatcher() {
    // A report blocks its caller while its dialog is open, and the dialog's own main loop runs
    // this timer. The watcher must therefore exist before the report is made; it looks every 20
    // ms.
    timer = Glib::signal_timeout().connect(sigc::mem_fun(*this, &DialogWatcher::poll), 20);
  }
  // The timer calls back into this object, so it has to stop before the object is gone.
  ~DialogWatcher() { timer.disconnect(); }
  std::vector<Shown> shown;
  bool echo = false;  // also tell standard error, for a process that ends meanwhile
 private:
  bool poll() {
    for (Gtk::Window *window : Gtk::Window::list_toplevels()) {
      auto *dialog = dynamic_cast<Gtk::MessageDialog *>(window);
      if (!dialog || !dialog->get_visible()) continue;
      Shown s;
      s.title = dialog->get_title();
      gchar *text = nullptr;
      gboolean markup = FALSE;
      // g_object_get hands out a copy of the text, which is freed below once it is in the string,
      // and writes the type straight into the record. The closing nullptr ends the property list.
      g_object_get(dialog->gobj(), "text", &text, "use-markup", &markup, "message-type", &s.type,
                   nullptr);
      s.text = text ? text : "";
      g_free(text);
      s.markup = markup;
      s.modal = dialog->get_modal();
      s.icons = static_cast<int>(dialog->get_icon_list().size());
      collect_buttons(GTK_WIDGET(dialog->gobj()), s.buttons);
      shown.push_back(s);
      if (echo)
        std::fprintf(stderr, "dialog \"%s\" type %d buttons %s: %s\n", s.title.c_str(), s.type,
                     s.buttons.empty() ? "" : s.buttons[0].c_str(), s.text.c_str());
      // Sending the response ends the dialog without a click, even where the button reads _OK, and
      // lets the blocked report call return. Everything needed must be read before this.
      dialog->response(Gtk::RESPONSE_CLOSE);
    }
    // Returning true keeps the timer running for the next dialog.
    return true;
  }
  sigc::connection timer;
};

class GtkPresenterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The alarm is set once for the whole suite, so the 120 seconds are shared by its tests.
    alarm(120);  // a dialog nobody closes fails the test instead of hanging it
    app = Gtk::Application::create("org.marola.presenter_test", Gio::APPLICATION_NON_UNIQUE);
    gtk_init(nullptr, nullptr);
  }
  static Glib::RefPtr<Gtk::Application> app;
  // The earlier presenter is kept and put back in TearDown, while this fixture's own presenter
  // still exists.
  void SetUp() override { previous = set_presenter(&presenter); }
  void TearDown() override { set_presenter(previous); }
  GtkPresenter presenter;
  Presenter *previous = nullptr;
};

Glib::RefPtr<Gtk::Application> GtkPresenterTest::app;

TEST_F(GtkPresenterTest, WarningWithOkAndTheDefaultTitle) {
  DialogWatcher watcher;
  EXPECT_EQ(show_error("Could not read <b>%s</b>", "the survey"), 3);
  ASSERT_EQ(watcher.shown.size(), 1u);
  const Shown &s = watcher.shown[0];
  EXPECT_EQ(s.title, "Error occurred");
  EXPECT_EQ(s.text, "Could not read <b>the survey</b>");
  EXPECT_TRUE(s.markup);
  EXPECT_EQ(s.type, GTK_MESSAGE_WARNING);
  EXPECT_TRUE(s.modal);
  EXPECT_EQ(s.buttons, (std::vector<std::string>{"_OK"}));
}

TEST_F(GtkPresenterTest, GivenTitleAndTheProgramsIcons) {
  load_app_icons();
  ASSERT_EQ(app_icons.size(), 5u);
  DialogWatcher watcher;
  show_error_titled("Upload failed", "The server said no.");
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0].title, "Upload failed");
  EXPECT_EQ(watcher.shown[0].icons, 5);
}

TEST_F(GtkPresenterTest, BrokenMarkupIsShownAsWritten) {
  DialogWatcher watcher;
  // The bare & and the unclosed <data> in the path are not valid markup, so the dialog falls back
  // to plain text and shows each character as given.
  show_error("Data file error: %s line %d has %d columns rather than %d",
             "/home/a&b/<data>/habitat.csv", 3, 2, 3);
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_FALSE(watcher.shown[0].markup);
  EXPECT_EQ(watcher.shown[0].text,
            "Data file error: /home/a&b/<data>/habitat.csv line 3 has 2 columns rather than 3");
}

// A label shows link anchors itself; a text with one is still markup.
TEST_F(GtkPresenterTest, LinksKeepTheTextMarkup) {
  struct Case {
    const char *text;
    bool markup;
  };
  // The first two texts are well formed, the second with an escaped &amp; and a nested tag. The
  // last two each leave a tag open, <stdin> or the anchor itself, and must come out as plain text.
  for (const Case &c :
       {Case{"Write to <a href=\"mailto:help@example.org\">help@example.org</a>:\n\nCommand "
             "returned 2",
             true},
        Case{"Open <a href=\"https://example.org/a?b=1&amp;c=2\">example.org</a> or "
             "<a href=\"https://example.org/\"><b>this</b></a>",
             true},
        Case{"Write to <a href=\"mailto:help@example.org\">help</a>: tar: <stdin> failed", false},
        Case{"Unclosed <a href=\"https://example.org/\">link", false}}) {
    DialogWatcher watcher;
    show_error("%s", c.text);
    ASSERT_EQ(watcher.shown.size(), 1u) << c.text;
    EXPECT_EQ(watcher.shown[0].markup, c.markup) << c.text;
    EXPECT_EQ(watcher.shown[0].text, c.text);
  }
}

TEST_F(GtkPresenterTest, FatalReportIsAnErrorWithCloseThenEnds) {
  // The statement runs in a child process, so its shown list never reaches this one. With echo on,
  // the child writes the dialog to standard error, where the pattern is matched; type 3 is
  // GTK_MESSAGE_ERROR.
  EXPECT_EXIT(
      {
        DialogWatcher watcher;
        watcher.echo = true;
        fatal_error_kind(11, "lost track of %s", "the page");
      },
      testing::ExitedWithCode(45),
      "dialog \"Error occurred\" type 3 buttons _Close: Uh oh, Internal Error: lost track of "
      "the page");
}

}  // namespace

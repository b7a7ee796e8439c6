// File work on a thread of its own, in the order it was asked for.
#include "core/base/ordered-writer.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Jobs that note what they wrote; the first one can be held up, as a slow
// disk holds up a write.
struct Journal {
  std::mutex lock;
  std::vector<std::string> written;
  std::promise<void> gate, began;
  std::shared_future<void> opened = gate.get_future().share();

  OrderedWriter::Job note(const std::string &what, bool slow = false) {
    return [this, what, slow] {
      if (slow) {
        began.set_value();
        opened.wait();
      }
      std::lock_guard<std::mutex> held(lock);
      written.push_back(what);
    };
  }
};

}  // namespace

// While a write is held up, later ones wait in order; a newer copy of the
// same file takes the place of the one waiting, so the older never lands
// after it.
TEST(OrderedWriter, ASlowWriteKeepsTheOrderAndTheNewestCopy) {
  Journal journal;
  OrderedWriter writer;
  writer.post("a", journal.note("a1", true));
  journal.began.get_future().wait();
  writer.post("a", journal.note("a2"));
  writer.post("b", journal.note("b1"));
  writer.post("a", journal.note("a3"));
  writer.post("c", journal.note("c1"));
  writer.cancel("c");  // does not wait for the held write of another file
  journal.gate.set_value();
  writer.wait_idle();
  EXPECT_EQ(journal.written, (std::vector<std::string>{"a1", "a3", "b1"}));
  EXPECT_FALSE(writer.wait_idle()) << "nothing left to wait for";
}

// What was posted is written before the writer goes.
TEST(OrderedWriter, EndingRunsWhatIsWaiting) {
  Journal journal;
  journal.gate.set_value();
  {
    OrderedWriter writer;
    for (const char *key : {"a", "b", "c"}) writer.post(key, journal.note(key));
  }
  EXPECT_EQ(journal.written, (std::vector<std::string>{"a", "b", "c"}));
}

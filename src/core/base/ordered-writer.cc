/*
 * Runs keyed jobs one after another on a single worker thread, from a queue guarded by `lock`. The
 * different waits share one condition variable, so notify_all() is used: a single wake-up could
 * reach the wrong waiter. A job must not call wait_idle(), or cancel() with its own key, since it
 * would wait for itself.
 */
#include "core/base/ordered-writer.h"

#include <utility>

OrderedWriter::~OrderedWriter() {
  {
    std::lock_guard<std::mutex> held(lock);
    stopping = true;
  }
  changed.notify_all();
  if (worker.joinable()) worker.join();
}

void OrderedWriter::post(const std::string &key, Job job) {
  {
    std::lock_guard<std::mutex> held(lock);
    bool replaced = false;
    for (Waiting &entry : waiting) {
      if (entry.key == key) {
        // The new job keeps the old place: A, B and then a newer A run as newer A, B.
        entry.job = std::move(job);
        replaced = true;
        break;
      }
    }
    if (!replaced) waiting.push_back({key, std::move(job)});
    if (!worker.joinable()) worker = std::thread(&OrderedWriter::run, this);
  }
  changed.notify_all();
}

bool OrderedWriter::wait_idle() {
  std::unique_lock<std::mutex> held(lock);
  const bool busy = running || !waiting.empty();
  changed.wait(held, [this] { return !running && waiting.empty(); });
  return busy;
}

void OrderedWriter::cancel(const std::string &key) {
  std::unique_lock<std::mutex> held(lock);
  for (auto entry = waiting.begin(); entry != waiting.end();)
    entry = entry->key == key ? waiting.erase(entry) : entry + 1;
  changed.wait(held, [this, &key] { return !running || running_key != key; });
}

void OrderedWriter::run() {
  std::unique_lock<std::mutex> held(lock);
  for (;;) {
    changed.wait(held, [this] { return stopping || !waiting.empty(); });
    // A request to stop does not end the loop until the queue is empty.
    if (waiting.empty()) return;
    Job job = std::move(waiting.front().job);
    running_key = std::move(waiting.front().key);
    waiting.pop_front();
    running = true;
    // Released while the job runs, so that other threads can post meanwhile.
    held.unlock();
    job();
    held.lock();
    running = false;
    changed.notify_all();
  }
}

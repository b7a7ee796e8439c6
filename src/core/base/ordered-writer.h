#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// File work taken off the thread that asks for it: jobs run one at a time on
// a worker thread of their own, in the order they were posted, so a newer
// copy of a file is never replaced by an older one. A job posted with the key
// of one still waiting takes that one's place: the older copy would only be
// overwritten. The worker starts with the first job; a job reports its own
// failures and throws nothing.
class OrderedWriter {
 public:
  using Job = std::function<void()>;

  OrderedWriter() = default;
  // Runs what is still waiting, then ends the worker.
  ~OrderedWriter();
  OrderedWriter(const OrderedWriter &) = delete;
  OrderedWriter &operator=(const OrderedWriter &) = delete;

  void post(const std::string &key, Job job);
  // Returns once every job posted before the call has run; true when it had
  // to wait for one.
  bool wait_idle();
  // Drops the waiting jobs of `key`; one of `key` that is running is
  // finished first.
  void cancel(const std::string &key);

 private:
  struct Waiting {
    std::string key;
    Job job;
  };
  void run();

  std::mutex lock;
  std::condition_variable changed;
  std::deque<Waiting> waiting;
  bool running = false;
  std::string running_key;
  bool stopping = false;
  std::thread worker;
};

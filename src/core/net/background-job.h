#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

typedef struct _GCancellable GCancellable;

// The reason a job ended early because the user asked it to.
extern const char *const CANCELLED_REASON;  // "cancelled"

// One piece of blocking work (a request, an unpack) that runs on a thread of
// its own while the thread that asked for it waits, so a window can go on
// drawing and offer Cancel.
class BackgroundJob {
 public:
  // `what`: what is being sent or fetched, in words for the progress dialog.
  // After `deadline_seconds` (0: none) the job is cancelled with `late_reason`.
  BackgroundJob(std::string what, unsigned deadline_seconds, std::string late_reason);
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob &) = delete;
  BackgroundJob &operator=(const BackgroundJob &) = delete;

  const std::string &what() const { return what_; }

  // Written by the work, read by the waiter. `total` is -1 when unknown;
  // `counts_bytes` says whether the job has a byte count worth showing.
  void set_progress(std::uint64_t done, std::int64_t total) {
    done_bytes_ = done;
    total_bytes_ = total;
  }
  std::uint64_t done_bytes() const { return done_bytes_; }
  std::int64_t total_bytes() const { return total_bytes_; }
  bool counts_bytes = false;

  // Ends the work as a failure with `reason`; the first reason given stays.
  void cancel(const std::string &reason);
  bool cancelled() const;
  std::string cancel_reason() const;
  // Becomes cancelled with the job, for blocking calls that take one.
  GCancellable *cancellable() const { return cancellable_; }
  // A descriptor that becomes readable once the job is cancelled.
  int cancel_fd() const { return cancel_fd_; }

  // Cancels the job when its deadline has passed.
  void check_deadline();
  bool finished() const { return finished_; }
  // Waits up to `milliseconds` for the work to end; true when it has.
  bool wait_for(int milliseconds);

 private:
  friend void run_job(BackgroundJob &, const std::function<void()> &, class JobWaiter *);
  void finish();

  std::string what_;
  std::string late_reason_;
  bool has_deadline_;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<std::uint64_t> done_bytes_{0};
  std::atomic<std::int64_t> total_bytes_{-1};
  GCancellable *cancellable_;
  int cancel_fd_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::string reason_;
  std::atomic<bool> finished_{false};
};

// How the asking thread waits for a job. It returns once the job has
// finished, and in the meantime checks the job's deadline.
class JobWaiter {
 public:
  virtual ~JobWaiter() = default;
  virtual void wait(BackgroundJob &job) = 0;
};

// Waits by blocking the asking thread.
class BlockingWaiter : public JobWaiter {
 public:
  void wait(BackgroundJob &job) override;
};

// Runs `work` on a thread of its own and waits for it with `waiter` (a
// BlockingWaiter when null). Only one job runs at a time.
void run_job(BackgroundJob &job, const std::function<void()> &work, JobWaiter *waiter);

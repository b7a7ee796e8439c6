/*
 * Runs one blocking piece of work on its own thread while the asking thread waits in a JobWaiter.
 * Cancelling only records a reason and triggers the GCancellable; the wait goes on until the work
 * itself returns and finish() is called. The mutex guards the reason and pairs with the condition
 * variable that announces the end.
 */
#include "core/net/background-job.h"
#include "core/base/i18n.h"

#include <gio/gio.h>

#include <thread>

const char *const CANCELLED_REASON = N_("cancelled");  // translated where shown

BackgroundJob::BackgroundJob(std::string what, unsigned deadline_seconds, std::string late_reason)
    : what_(std::move(what)),
      late_reason_(std::move(late_reason)),
      has_deadline_(deadline_seconds > 0),
      deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds)),
      cancellable_(g_cancellable_new()) {
  cancel_fd_ = g_cancellable_get_fd(cancellable_);
}

BackgroundJob::~BackgroundJob() {
  g_cancellable_release_fd(cancellable_);
  g_object_unref(cancellable_);
}

void BackgroundJob::cancel(const std::string &reason) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The reason doubles as the cancelled flag, so callers must pass one that is not empty.
    if (!reason_.empty()) return;
    reason_ = reason;
  }
  // Called without the lock, because handlers connected to the cancellable run inside this call
  // and may ask for cancel_reason().
  g_cancellable_cancel(cancellable_);
}

bool BackgroundJob::cancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !reason_.empty();
}

std::string BackgroundJob::cancel_reason() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reason_;
}

void BackgroundJob::check_deadline() {
  if (has_deadline_ && !finished_ && std::chrono::steady_clock::now() >= deadline_)
    cancel(late_reason_);
}

bool BackgroundJob::wait_for(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [this] { return finished_.load(); });
}

void BackgroundJob::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock although it is atomic; otherwise the notification could fall between a
    // waiter's test and its sleep.
    finished_ = true;
  }
  ended_.notify_all();
}

void BlockingWaiter::wait(BackgroundJob &job) {
  while (!job.wait_for(50)) job.check_deadline();
}

void run_job(BackgroundJob &job, const std::function<void()> &work, JobWaiter *waiter) {
  std::thread worker([&job, &work] {
    // Whatever the work starts asynchronously belongs to this thread.
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    work();
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    job.finish();
  });
  BlockingWaiter blocking;
  (waiter ? waiter : &blocking)->wait(job);
  // The worker holds references to job and work, so neither may go away before it has ended.
  worker.join();
}

// Posting to the main loop and the background pool.
#include "engine/threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include "base/errors.h"
#include "base/log.h"
#include "engine/allocator.h"

namespace engine {

namespace {

// The project's own pool, so that its bound does not depend on what else uses Qt's global
// pool. Two threads at least, so that the lanes' work leaves one over even on one core.
// Destroyed at exit after waiting for the jobs still running.
class BackgroundPool : public QThreadPool {
 public:
  BackgroundPool() { setMaxThreadCount(std::max(QThread::idealThreadCount(), 2)); }
};

QThreadPool& backgroundPool() {
  static BackgroundPool pool;
  return pool;
}

// The indices of one forEachIndex, taken one at a time by whichever thread is free.
class SharedIndices {
 public:
  SharedIndices(std::size_t count, std::function<void(std::size_t)> work)
      : count_(count), work_(std::move(work)), left_(static_cast<std::ptrdiff_t>(count)) {}

  // Calls `work` for the next free index until none is left.
  void drain() {
    for (std::size_t index = next_++; index < count_; index = next_++) {
      try {
        work_(index);
      } catch (...) {
        const std::lock_guard lock(failureMutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      left_.count_down();
    }
  }

  void waitUntilDone() {
    left_.wait();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Immutable after construction.
  const std::size_t count_;
  const std::function<void(std::size_t)> work_;

  // Any thread.
  std::atomic<std::size_t> next_{0};
  std::latch left_;  // indices whose call has not returned yet

  // Guarded by `failureMutex_`; read after `left_` has reached zero.
  std::mutex failureMutex_;
  std::exception_ptr failure_;
};

// Jobs handed to the pool that have not ended yet, waiting or running.
std::atomic<int> unfinishedJobs{0};

void runGuarded(const std::function<void()>& fn, const char* where) noexcept {
  try {
    fn();
  } catch (...) {
    base::debugLog(std::string(where) + " failed: " + base::describeCurrentFailure());
  }
}

}  // namespace

void postToMain(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    // Nothing runs the main loop any more (the program is ending); the work is dropped.
    base::debugLog("postToMain: no application object, work dropped");
    return;
  }
  // Events posted to one object are delivered in the order posted, so posted work runs
  // in order.
  QMetaObject::invokeMethod(
      app, [fn = std::move(fn)] { runGuarded(fn, "main-thread work"); }, Qt::QueuedConnection);
}

void runInBackground(std::function<void()> job) {
  unfinishedJobs.fetch_add(1);
  backgroundPool().start([job = std::move(job)]() mutable {
    // The job ends with what it holds, before the memory is given back.
    runGuarded(std::exchange(job, nullptr), "background job");
    // The last job of a burst gives back what the burst freed, on its own thread, so the
    // main loop never waits for it.
    if (unfinishedJobs.fetch_sub(1) == 1) releaseFreedMemory();
  });
}

int backgroundThreadCount() { return backgroundPool().maxThreadCount(); }

void detail::leavePoolWhileWaiting() { backgroundPool().releaseThread(); }

void detail::rejoinPool() { backgroundPool().reserveThread(); }

void forEachIndex(std::size_t count, std::size_t indicesPerJob,
                  std::function<void(std::size_t index)> work) {
  detail::forEachIndex(count, indicesPerJob, std::move(work), &runInBackground);
}

void detail::forEachIndex(std::size_t count, std::size_t indicesPerJob,
                          std::function<void(std::size_t index)> work, const Submit& helpers) {
  if (count == 0) return;
  auto indices = std::make_shared<SharedIndices>(count, std::move(work));
  // The calling thread is one of the workers, so one pool thread fewer keeps to the cores.
  const int poolThreads = backgroundPool().maxThreadCount();
  const auto spare = static_cast<std::size_t>(std::max(poolThreads - 1, 0));
  const std::size_t jobs = std::min(spare, count / std::max<std::size_t>(indicesPerJob, 1));
  // A job that starts late finds every index taken and ends without calling `work`.
  for (std::size_t job = 0; job < jobs; ++job) helpers([indices] { indices->drain(); });
  indices->drain();
  indices->waitUntilDone();
}

}  // namespace engine

#pragma once

// The template part of threads.h; include threads.h, not this file.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace engine {

void postToMain(std::function<void()> fn);
void runInBackground(std::function<void()> job);

namespace detail {

// Hands a job to background threads: the pool itself, or a lane of it.
using Submit = std::function<void(std::function<void()>)>;

// A pool job that waits for something other than the pool's work lets the pool run
// another job on a thread of its own meanwhile, and takes its place back when it goes on.
// Call from a pool thread, in pairs.
void leavePoolWhileWaiting();
void rejoinPool();

// engine::forEachIndex with its helper jobs handed to `helpers`.
void forEachIndex(std::size_t count, std::size_t indicesPerJob,
                  std::function<void(std::size_t index)> work, const Submit& helpers);

// A background job's value or failure, written on the pool and read on the main thread
// after the posted resumption (the event queue orders the two).
template <typename T>
struct BackgroundOutcome {
  std::optional<T> value;
  std::exception_ptr failure;

  void run(const std::function<T()>& job) {
    try {
      value.emplace(job());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  T take() {
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
  }
};

template <>
struct BackgroundOutcome<void> {
  std::exception_ptr failure;

  void run(const std::function<void()>& job) {
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  void take() {
    if (failure) std::rethrow_exception(failure);
  }
};

// Suspends the awaiting coroutine, runs the job through `submit` and resumes the coroutine
// from an event posted to the main loop, so it never resumes on a pool thread.
template <typename T>
class BackgroundAwaiter {
 public:
  BackgroundAwaiter(std::function<T()> job, Submit submit)
      : job_(std::move(job)), submit_(std::move(submit)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiter) {
    submit_([outcome = outcome_, job = std::move(job_), waiter] {
      outcome->run(job);
      postToMain([waiter] { waiter.resume(); });
    });
  }

  T await_resume() { return outcome_->take(); }

 private:
  std::function<T()> job_;
  Submit submit_;
  std::shared_ptr<BackgroundOutcome<T>> outcome_ = std::make_shared<BackgroundOutcome<T>>();
};

}  // namespace detail

template <typename T>
QCoro::Task<T> onBackground(std::function<T()> job) {
  co_return co_await detail::BackgroundAwaiter<T>(std::move(job), &runInBackground);
}

}  // namespace engine

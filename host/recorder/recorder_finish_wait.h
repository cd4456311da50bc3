#pragma once

#include <chrono>
#include <coroutine>
#include <memory>

// The one pending wait of a pause or a stop for the current part to be finished. Main
// thread only.
namespace host {

class FinishWait {
  struct Pending {
    bool resumed = false;
    std::coroutine_handle<> waiter;
  };

 public:
  // One begun wait: await it; it completes once resumed, by resume() or by its timeout.
  class Wait {
   public:
    // Resumes this wait after `timeout` when it is still pending; a timer that outlives its
    // wait does nothing.
    void armTimeout(std::chrono::milliseconds timeout) const;

    bool await_ready() const noexcept { return pending_->resumed; }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept { pending_->waiter = waiter; }
    void await_resume() const noexcept {}

   private:
    friend class FinishWait;
    explicit Wait(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
    std::shared_ptr<Pending> pending_;
  };

  // Begins a wait. A wait still pending is resumed first, so that no caller is left
  // without a reply.
  Wait begin();
  // Resumes the pending wait; does nothing when none is pending.
  void resume();

 private:
  static void complete(const std::shared_ptr<Pending>& pending);

  std::shared_ptr<Pending> current_;
};

}  // namespace host

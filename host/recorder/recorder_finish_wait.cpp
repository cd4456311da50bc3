/*
 * Lets a pause or stop await the finishing of a part: begin makes a shared Pending, resume or a
 * timer completes it, and a suspended waiter is then resumed from a posted event.
 */
#include "host/recorder/recorder_finish_wait.h"

#include <QTimer>

#include "engine/threads.h"

namespace host {

void FinishWait::complete(const std::shared_ptr<Pending>& pending) {
  // The flag makes completion happen once, whether resume or the timeout comes first.
  if (!pending || pending->resumed) return;
  pending->resumed = true;
  if (auto waiter = std::exchange(pending->waiter, nullptr)) {
    // From a posted event, so the waiter never runs inside the caller's stack.
    engine::postToMain([waiter] { waiter.resume(); });
  }
}

FinishWait::Wait FinishWait::begin() {
  resume();
  current_ = std::make_shared<Pending>();
  return Wait(current_);
}

void FinishWait::resume() { complete(std::exchange(current_, nullptr)); }

void FinishWait::Wait::armTimeout(std::chrono::milliseconds timeout) const {
  QTimer::singleShot(timeout, [pending = std::weak_ptr<Pending>(pending_)] {
    complete(pending.lock());
  });
}

}  // namespace host

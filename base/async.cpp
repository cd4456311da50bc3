#include "base/async.h"

#include "base/errors.h"
#include "base/log.h"

namespace base {

namespace {

// Owns `task` in its own frame until it ends. A QCoro task whose handle is dropped still
// runs on, but its failure would be stored and never seen, so the failure is caught here.
QCoro::Task<void> runGuarded(QCoro::Task<void> task, std::string what) {
  try {
    co_await std::move(task);
  } catch (...) {
    const std::string reason = describeCurrentFailure();
    debugLog(what.empty() ? reason : what + ": " + reason);
  }
}

}  // namespace

void spawn(QCoro::Task<void> task, std::string what) {
  // QCoro tasks start eagerly and free their frame at the end when nobody holds them, so
  // dropping the guard's handle here leaves it running until `task` is done.
  [[maybe_unused]] QCoro::Task<void> guard = runGuarded(std::move(task), std::move(what));
}

}  // namespace base

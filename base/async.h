#pragma once

#include <string>
#include <utility>

#include <qcoro/qcorotask.h>

// Fire-and-forget work on the main event loop.
namespace base {

// Starts `task` and lets it run to its end on its own. A failure is caught and written to
// the debug log with `what` in front, never rethrown into the event loop.
void spawn(QCoro::Task<void> task, std::string what = {});

namespace detail {
template <typename T>
QCoro::Task<void> withValueDropped(QCoro::Task<T> task) {
  co_await std::move(task);
}
}  // namespace detail

// The same for a task whose value nobody needs, such as a call whose answer is not awaited.
template <typename T>
void spawn(QCoro::Task<T> task, std::string what = {}) {
  spawn(detail::withValueDropped(std::move(task)), std::move(what));
}

}  // namespace base

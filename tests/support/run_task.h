#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

namespace testing_support {

namespace detail {

// QCoro::waitFor never returns when the task throws (its nested loop is never quit), so
// the failure is caught inside the awaited task and rethrown after the loop.
template <typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr& failure) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return std::nullopt;
}

inline QCoro::Task<bool> catching(QCoro::Task<void> task, std::exception_ptr& failure) {
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return true;
}

}  // namespace detail

// Runs `task` to its end on a nested event loop and returns its value (or rethrows).
template <typename T>
T runTask(QCoro::Task<T> task) {
  std::exception_ptr failure;
  auto result = QCoro::waitFor(detail::catching(std::move(task), failure));
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Processes posted events until `done` holds or `timeout` passes; returns `done()`.
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Processes every event already posted (and those they post in turn, briefly).
inline void drainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace testing_support

#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

namespace testing_support {

// Runs `task` to its end on a nested event loop and returns its value (or rethrows).
template <typename T>
T runTask(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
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

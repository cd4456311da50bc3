#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "base/async.h"

// Store tasks started from widgets.
namespace ui {

namespace detail {

template <typename T, typename Then>
QCoro::Task<void> finishAction(QPointer<QObject> widget, QCoro::Task<T> task, Then then) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    if (widget) then();
  } else {
    T result = co_await std::move(task);
    if (widget) then(std::move(result));
  }
}

}  // namespace detail

// Lets the running store task `task` end on its own and, when it ends while `widget` still
// exists, calls `then` with its result (nothing for a void task). A failure of the task or
// of `then` is written to the debug log with `what` in front, never rethrown; `then` is not
// called after a failure. Main thread only.
template <typename T, typename Then>
void runAction(QObject* widget, QCoro::Task<T> task, Then then, std::string what) {
  base::spawn(detail::finishAction(QPointer<QObject>(widget), std::move(task), std::move(then)),
              std::move(what));
}

// The same for a task whose end the widget does not wait for.
template <typename T>
void runAction(QObject* widget, QCoro::Task<T> task, std::string what) {
  runAction(widget, std::move(task), [](auto&&...) {}, std::move(what));
}

}  // namespace ui

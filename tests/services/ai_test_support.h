#pragma once

#include <exception>
#include <string>
#include <utility>

#include <qcoro/qcorotask.h>

#include "base/errors.h"
#include "support/run_task.h"

namespace testing_support {

// Runs `task` and gives the failure it ended with, or null when it succeeded.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The failure's text as users see it, or "" when there is none.
inline std::string failureText(const std::exception_ptr& failure) {
  return failure ? base::describeFailure(failure) : std::string();
}

// Whether `failure` is of type E (or derived from it).
template <typename E>
bool isFailureOf(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace testing_support

/*
 * Checks that testing_support::runTask runs a QCoro task to completion from plain test code,
 * returning its value or rethrowing its exception. The helpers sleep only for a nonzero delay, so
 * the tests cover a task that finishes at once and one that suspends. The unique_ptr result shows
 * that move-only values come out.
 */
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "base/errors.h"
#include "support/run_task.h"

namespace base {
namespace {

using namespace std::chrono_literals;

QCoro::Task<std::string> answerAfter(std::chrono::milliseconds delay, std::string answer) {
  if (delay > 0ms) co_await QCoro::sleepFor(delay);
  co_return answer;
}

QCoro::Task<void> failAfter(std::chrono::milliseconds delay) {
  if (delay > 0ms) co_await QCoro::sleepFor(delay);
  throw StateError("gave up");
}

QCoro::Task<std::unique_ptr<int>> moveOnlyAnswer() {
  co_await QCoro::sleepFor(1ms);
  co_return std::make_unique<int>(7);
}

TEST(RunTask, ReturnsTheValueOrRethrowsTheFailure) {
  for (const auto delay : {0ms, 5ms}) {
    EXPECT_EQ(testing_support::runTask(answerAfter(delay, "done")), "done");
    EXPECT_THROW(testing_support::runTask(failAfter(delay)), StateError);
  }
  EXPECT_EQ(*testing_support::runTask(moveOnlyAnswer()), 7);
}

}  // namespace
}  // namespace base

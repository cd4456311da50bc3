/*
 * Tests base::spawn, which starts a coroutine task that runs on without the caller awaiting it.
 * The first test checks that the task runs synchronously up to its first suspension and finishes
 * later on the event loop. The second checks that a thrown failure becomes exactly one log line,
 * prefixed with the task's name when there is one. Both drive the Qt event loop through
 * processEventsUntil.
 */
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "base/async.h"
#include "base/errors.h"
#include "support/log_capture.h"
#include "support/run_task.h"

namespace base {
namespace {

using namespace std::chrono_literals;

// With a zero delay it throws inside spawn's own call; otherwise it throws after resuming from the
// timer.
QCoro::Task<void> failAfter(std::chrono::milliseconds delay, std::string message) {
  if (delay > 0ms) co_await QCoro::sleepFor(delay);
  throw StateError(message);
}

// The shared counter outlives the caller's reference, so the test can see both halves of a task it
// no longer holds.
QCoro::Task<void> finishAfter(std::chrono::milliseconds delay, std::shared_ptr<int> steps) {
  ++*steps;
  co_await QCoro::sleepFor(delay);
  ++*steps;
}

TEST(Spawn, RunsATaskToItsEndAfterTheCallerLetsGo) {
  auto steps = std::make_shared<int>(0);
  spawn(finishAfter(20ms, steps), "finishing");
  EXPECT_EQ(*steps, 1);  // ran synchronously to its first await
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return *steps == 2; }));
}

TEST(Spawn, LogsFailuresInsteadOfThrowing) {
  struct Case {
    std::chrono::milliseconds delay;
    std::string what;
    std::string expectedLine;
  };
  const Case cases[] = {
      {0ms, "saving prefs", "saving prefs: Bad state: at once"},  // fails before any await
      {10ms, "exporting", "exporting: Bad state: later"},         // fails on the event loop
      {0ms, "", "Bad state: unnamed"},
  };
  // Index i pairs each case with its message. The third case shows that an empty name gives the
  // message alone, with no ": " prefix.
  const std::string messages[] = {"at once", "later", "unnamed"};
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    // A fresh capture for each case, so lines from earlier cases are not counted below.
    const testing_support::LogCapture log;
    spawn(failAfter(cases[index].delay, messages[index]), cases[index].what);
    EXPECT_TRUE(testing_support::processEventsUntil(
        [&] { return log.contains(cases[index].expectedLine); }))
        << cases[index].expectedLine;
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

}  // namespace
}  // namespace base

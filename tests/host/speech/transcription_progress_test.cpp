/*
 * Checks how transcription progress is paced and delivered. ProgressPace, read against a fake
 * clock, turns shares into the whole percents worth reporting. progressOnMain wraps a shared
 * callback into a HeardShare that posts each share to the main thread.
 */
#include "host/speech/transcription_progress.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_task.h"
#include "tests/core/fake_clock.h"

namespace host {
namespace {

using std::chrono::milliseconds;

TEST(ProgressPace, TellsAGrownWholePercentAtMostOncePerInterval) {
  const struct {
    milliseconds after;  // since the step before
    double share;
    std::optional<int> told;
  } steps[] = {
      {milliseconds(0), 0.004, std::nullopt},  // not a whole percent yet
      {milliseconds(0), 0.057, 5},             // the first is told at once
      {milliseconds(100), 0.2, std::nullopt},  // too soon after it
      {milliseconds(150), 0.2, 20},
      {milliseconds(400), 0.209, std::nullopt},  // the same whole percent
      {milliseconds(0), 0.9, 90},  // the interval runs from the last one told
      {milliseconds(249), 1.0, std::nullopt},
      {milliseconds(1), 1.0, 100},
      {milliseconds(250), 1.0, std::nullopt},
  };
  // The clock starts at the epoch and moves only by each step's after, so 100 + 150 ms reaches the
  // 250 ms interval exactly.
  testing_support::FakeClock clock{std::chrono::system_clock::time_point{}};
  ProgressPace pace(clock);
  for (const auto& step : steps) {
    clock.advance(step.after);
    EXPECT_EQ(pace.percentFor(step.share), step.told) << step.share;
  }
}

TEST(ProgressOnMain, ReachesTheMainThreadOnlyWhileItsCallbackExists) {
  std::vector<int> told;
  auto kept = std::make_shared<const TranscriptionProgress>([&](int p) { told.push_back(p); });
  auto dropped = std::make_shared<const TranscriptionProgress>([&](int p) { told.push_back(-p); });
  const HeardShare toKept = progressOnMain(kept);
  // Both are wrapped and called before dropped is released, so its share is already posted when
  // its owner goes.
  const HeardShare toDropped = progressOnMain(dropped);
  toKept(0.42);
  toDropped(0.42);
  dropped.reset();
  EXPECT_TRUE(told.empty()) << "posted, not called in place";
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !told.empty(); }));
  // Drains what is left, so a late call for the dropped callback would still show up in told.
  testing_support::drainEvents();
  EXPECT_THAT(told, ::testing::ElementsAre(42));
}

}  // namespace
}  // namespace host

/*
 * Checks how isoUtcStamp formats instants, and that systemClock gives one shared clock that
 * follows the real wall and monotonic clocks.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace base {
namespace {

using namespace std::chrono;

TEST(IsoUtcStamp, WritesMillisecondsOrMicroseconds) {
  struct Case {
    system_clock::time_point time;
    const char* expected;
  };
  const auto base = sys_days{2026y / 12 / 12} + 18h + 31min + 11s;
  // Whole milliseconds print three digits, and any part below a millisecond switches to six:
  // 123456us gives .123456, but 123000us gives .123. An instant 500 ms before 1970 still prints
  // its calendar time.
  const Case cases[] = {
      {base, "2026-12-12T18:31:11.000Z"},
      {base + 123ms, "2026-12-12T18:31:11.123Z"},
      {base + 123456us, "2026-12-12T18:31:11.123456Z"},
      {base + 123000us, "2026-12-12T18:31:11.123Z"},
      {base + 1us, "2026-12-12T18:31:11.000001Z"},
      {base + 999999999ns, "2026-12-12T18:31:11.999999Z"},  // finer than microseconds is cut
      {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
      {sys_days{1969y / 12 / 31} + 23h + 59min + 59s + 500ms, "1969-12-31T23:59:59.500Z"},
      {sys_days{2024y / 2 / 29} + 1ms, "2024-02-29T00:00:00.001Z"},
  };
  for (const auto& [time, expected] : cases) EXPECT_EQ(isoUtcStamp(time), expected);
}

TEST(SystemClock, FollowsTheRealClocks) {
  const Clock& clock = systemClock();
  // The same address on each call shows that one instance is returned.
  EXPECT_EQ(&clock, &systemClock());
  const auto wallBefore = system_clock::now();
  const auto wall = clock.now();
  // Only the order is compared, since the exact values keep changing.
  EXPECT_GE(wall, wallBefore);
  const auto first = clock.monotonicNow();
  EXPECT_GE(clock.monotonicNow(), first);
}

}  // namespace
}  // namespace base

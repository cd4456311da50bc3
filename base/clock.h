#pragma once

#include <chrono>
#include <string>

// Time sources, injectable so that tests control them.
namespace base {

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time, for stamps and names.
  virtual std::chrono::system_clock::time_point now() const = 0;
  // Monotonic time, for elapsed times and marks.
  virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
};

// The real clocks; lives for the whole program.
const Clock& systemClock();

// UTC ISO-8601 with three fraction digits, or six when the microseconds are not zero:
// "2026-12-12T18:31:11.123Z", "2026-12-12T18:31:11.123456Z".
std::string isoUtcStamp(std::chrono::system_clock::time_point time);

}  // namespace base

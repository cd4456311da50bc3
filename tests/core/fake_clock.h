#pragma once

#include <chrono>

#include "base/clock.h"

namespace testing_support {

// Both clocks stand still until the test moves them, together.
class FakeClock final : public base::Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point wall) : wall_(wall) {}

  std::chrono::system_clock::time_point now() const override { return wall_; }
  std::chrono::steady_clock::time_point monotonicNow() const override { return monotonic_; }

  void advance(std::chrono::milliseconds step) {
    wall_ += step;
    monotonic_ += step;
  }
  // Moves the wall clock alone, as a user or a time server does.
  void setWall(std::chrono::system_clock::time_point wall) { wall_ = wall; }

 private:
  std::chrono::system_clock::time_point wall_;
  std::chrono::steady_clock::time_point monotonic_{std::chrono::hours(1)};
};

}  // namespace testing_support

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/sidecar.h"

namespace core {

// A range of recorded time [fromMs, toMs) that the user scrapped while recording.
struct ScrapRange {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
};

// The segments of a freshly recorded take and the ids of the kept ones, both in time order.
struct TakeSegments {
  std::vector<std::string> order;
  std::vector<Segment> segments;
};

// Divides a take of `durationMs` at its pause marks (the recorded time at which each pause
// began) and at the bounds of its scraps (clamped to the take). Segments are "seg_01",
// "seg_02", … (at least two digits); one whose midpoint lies in a scrapped range is
// deleted and left out of the order. Pure; throws only base::ArgumentError when
// `durationMs` is negative and there are scraps to clamp.
TakeSegments buildTakeSegments(std::int64_t durationMs, const std::vector<std::int64_t>& pauseMarks,
                               const std::vector<ScrapRange>& scraps);

}  // namespace core

/*
 * Cuts a take's timeline at 0, at its duration, at each pause mark inside it and at the clamped
 * bounds of each scrap. The cuts are sorted and deduplicated, so no segment has zero length. Each
 * segment is then marked deleted or kept by testing its midpoint against the clamped scraps, and
 * the ids of the kept ones form the order.
 */
#include "core/recorder/take_segments.h"

#include <algorithm>
#include <cstdio>

#include "base/numbers.h"

namespace core {

namespace {

std::string segmentId(std::size_t number) {
  char digits[24];
  // %02zu pads to two digits: 1 gives "seg_01" and 123 gives "seg_123".
  std::snprintf(digits, sizeof digits, "%02zu", number);
  return std::string("seg_") + digits;
}

bool isScrapped(std::int64_t ms, const std::vector<ScrapRange>& scrapped) {
  return std::any_of(scrapped.begin(), scrapped.end(), [ms](const ScrapRange& range) {
    // Ranges are half-open, so a segment that ends exactly at fromMs is not scrapped.
    return range.fromMs <= ms && ms < range.toMs;
  });
}

}  // namespace

TakeSegments buildTakeSegments(std::int64_t durationMs, const std::vector<std::int64_t>& pauseMarks,
                               const std::vector<ScrapRange>& scraps) {
  std::vector<std::int64_t> cuts = {0, durationMs};
  for (std::int64_t mark : pauseMarks) {
    // A mark at 0 or at or past the end would repeat an existing cut or fall outside the take.
    if (0 < mark && mark < durationMs) cuts.push_back(mark);
  }
  std::vector<ScrapRange> scrapped;
  for (const ScrapRange& scrap : scraps) {
    const std::int64_t from = base::clampInt(scrap.fromMs, 0, durationMs);
    const std::int64_t to = base::clampInt(scrap.toMs, 0, durationMs);
    // A scrap lying wholly outside the take clamps to nothing and adds no cuts.
    if (to <= from) continue;
    scrapped.push_back(ScrapRange{from, to});
    cuts.push_back(from);
    cuts.push_back(to);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  TakeSegments take;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::int64_t from = cuts[i];
    const std::int64_t to = cuts[i + 1];
    // Every scrap bound is a cut, so each segment lies wholly inside or outside each scrap and its
    // midpoint decides. Example: duration 30000, pause 12000, scrap [20000,30000). The segments
    // are [0,12000) kept, [12000,20000) kept and [20000,30000) deleted, because its midpoint 25000
    // falls in the scrap.
    const bool deleted = isScrapped(base::floorDiv(from + to, 2), scrapped);
    Segment segment{.id = segmentId(take.segments.size() + 1),
                    .sourceInMs = from,
                    .sourceOutMs = to,
                    .state = deleted ? kStateDeleted : kStateKept};
    if (!deleted) take.order.push_back(segment.id);
    take.segments.push_back(std::move(segment));
  }
  return take;
}

}  // namespace core

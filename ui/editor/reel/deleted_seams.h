#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace core {
struct Segment;
}

// Where the reel shows the deleted segments while the store's showDeleted is on. Each lies
// in a seam of the cut: the one after the nearest kept segment before it in the take (the
// segments' list order, which splits keep in the take's time), or the seam before the
// first clip when no kept segment comes before it. A deleted segment takes no output time,
// so it takes no room either: a seam that holds any is marked by one narrow hatched band
// drawn over the join, and the clips keep the places that output time gives them. The
// marks play nothing. Positions and widths are logical pixels of the clip lane.
namespace ui::editor::detail {

inline constexpr double kDeletedMarkWidth = 6;

// The seam of each deleted segment of `segments`, in their order: 0 before the first kept
// segment of `kept` (the cut in play order), i after its i-th.
std::vector<std::size_t> deletedSeams(std::span<const core::Segment> segments,
                                      std::span<const core::Segment* const> kept);

// A stretch of the lane.
struct LaneSpan {
  double left = 0;
  double width = 0;
  double right() const { return left + width; }
  bool operator==(const LaneSpan&) const = default;
};

// The marks of the `seams` in the row of `clips` (in play order, the first starting at
// `laneLeft`), one per seam that holds any, in the order of the seams: an inner seam's mark
// is centred on the middle of the gap between its two clips; the mark before the first clip
// starts where it starts, the one after the last ends where it ends. The clips do not move.
std::vector<LaneSpan> seamMarks(std::span<const LaneSpan> clips,
                                std::span<const std::size_t> seams, double laneLeft);

}  // namespace ui::editor::detail

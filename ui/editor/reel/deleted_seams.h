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
// first clip when no kept segment comes before it. A seam's deleted segments are drawn as
// hatched chips of one width that take their room from the clips beside the seam, so every
// seam stays at the x that output time gives it; they add nothing to the cut's length and
// play nothing. Positions and widths are logical pixels of the clip lane.
namespace ui::editor::detail {

inline constexpr double kDeletedChipWidth = 12;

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

// Opens the `seams` in the row of `clips` (in play order, `gap` apart, the first starting at
// `laneLeft`): gives each seam's chips, `gap` apart, and narrows the clips beside them (never
// below 0 wide). Chips of an inner seam are centred on it; those before the first clip
// start where it started, those after the last end where it ended.
std::vector<LaneSpan> openSeams(std::vector<LaneSpan>& clips, std::span<const std::size_t> seams,
                                double laneLeft, double gap);

}  // namespace ui::editor::detail

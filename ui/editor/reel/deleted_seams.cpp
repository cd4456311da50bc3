#include "ui/editor/reel/deleted_seams.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/model/sidecar.h"

namespace ui::editor::detail {

std::vector<std::size_t> deletedSeams(std::span<const core::Segment> segments,
                                      std::span<const core::Segment* const> kept) {
  std::unordered_map<std::string, std::size_t> playIndex;
  for (std::size_t i = 0; i < kept.size(); ++i) playIndex.emplace(kept[i]->id, i);
  std::vector<std::size_t> seams;
  std::size_t seam = 0;
  for (const core::Segment& segment : segments) {
    if (segment.state == core::kStateDeleted) {
      seams.push_back(seam);
    } else if (const auto found = playIndex.find(segment.id); found != playIndex.end()) {
      seam = found->second + 1;
    }
  }
  return seams;
}

std::vector<LaneSpan> openSeams(std::vector<LaneSpan>& clips, std::span<const std::size_t> seams,
                                double laneLeft, double gap) {
  std::vector<std::size_t> counts(clips.size() + 1, 0);
  for (std::size_t seam : seams) ++counts[std::min(seam, clips.size())];
  std::vector<LaneSpan> chips;
  chips.reserve(seams.size());
  for (std::size_t seam = 0; seam < counts.size(); ++seam) {
    const std::size_t count = counts[seam];
    if (count == 0) continue;
    const double block = static_cast<double>(count) * kDeletedChipWidth +
                         static_cast<double>(count - 1) * gap;
    double left = 0;
    if (clips.empty()) {
      left = laneLeft;
    } else if (seam == 0) {
      left = clips.front().left;
    } else if (seam == clips.size()) {
      left = clips.back().right() - block;
    } else {
      left = (clips[seam - 1].right() + clips[seam].left) / 2 - block / 2;
    }
    const double right = left + block;
    if (seam > 0 && !clips.empty()) {
      LaneSpan& before = clips[seam - 1];
      before.width = std::max(0.0, std::min(before.right(), left - gap) - before.left);
    }
    if (seam < clips.size()) {
      LaneSpan& after = clips[seam];
      const double start = std::max(after.left, right + gap);
      after.width = std::max(0.0, after.right() - start);
      after.left = start;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const double chipLeft = left + static_cast<double>(i) * (kDeletedChipWidth + gap);
      chips.push_back({chipLeft, kDeletedChipWidth});
    }
  }
  return chips;
}

}  // namespace ui::editor::detail

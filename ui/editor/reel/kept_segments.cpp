/*
 * Reads the store's kept list for the reel's rows: durations for layout, labels, and the
 * PaintedItems interface indexed by kept position.
 */
#include "ui/editor/reel/kept_segments.h"

#include "core/editor/storyboard_store.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

std::vector<std::int64_t> durationsOf(std::span<const core::Segment* const> kept) {
  std::vector<std::int64_t> durations;
  durations.reserve(kept.size());
  for (const core::Segment* segment : kept) durations.push_back(segment->durationMs());
  return durations;
}

QString segmentLabel(const core::Segment& segment, std::size_t index) {
  if (segment.title) return QString::fromStdString(*segment.title);
  // Untitled segments are numbered from 1: kept index 0 passes 1 to segmentN.
  return l10n().segmentN(static_cast<std::int64_t>(index) + 1);
}

int KeptSegmentItems::itemCount() const { return static_cast<int>(store_.kept().size()); }

QString KeptSegmentItems::itemName(int index) const {
  const auto i = static_cast<std::size_t>(index);
  // vector::at throws on an index outside the kept list.
  return segmentLabel(*store_.kept().at(i), i);
}

bool KeptSegmentItems::itemSelected(int index) const {
  return store_.selectedId() == store_.kept().at(static_cast<std::size_t>(index))->id;
}

void KeptSegmentItems::pressItem(int index) {
  const std::vector<core::Segment*> kept = store_.kept();
  // Unlike itemName and itemSelected, an out-of-range press is ignored.
  if (index >= 0 && index < static_cast<int>(kept.size())) {
    store_.select(kept[static_cast<std::size_t>(index)]->id);
  }
}

}  // namespace ui::editor::detail

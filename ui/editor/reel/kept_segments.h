#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "ui/kit/painted_items.h"

namespace core {
class StoryboardStore;
struct Segment;
}

// What the reel's rows read of the kept segments.
namespace ui::editor::detail {

std::vector<std::int64_t> durationsOf(std::span<const core::Segment* const> kept);

// A segment's name in the reel: its title, else "Segment n" for kept index `index`.
QString segmentLabel(const core::Segment& segment, std::size_t index);

// The kept segments as a row's painted items: named by segmentLabel, selected as the store
// says, and selected by a press. The row gives their places and roles.
class KeptSegmentItems : public PaintedItems {
 public:
  explicit KeptSegmentItems(core::StoryboardStore& store) : store_(store) {}

  int itemCount() const override;
  QString itemName(int index) const override;
  bool itemSelected(int index) const override;
  void pressItem(int index) override;

 private:
  core::StoryboardStore& store_;
};

}  // namespace ui::editor::detail

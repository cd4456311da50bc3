#pragma once

#include "ui/editor/reel/reel_row.h"

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

// The sound of the cut, 26 high over a rule line: a 1-pixel bar every 2 pixels, standing
// on the bottom edge, as high as the take's peak at the source position under it (never
// lower than 6 %). Empty for an empty cut. The reel repaints it on every store
// notification, the position events of playback included.
class WaveformLane final : public ReelRow {
 public:
  WaveformLane(const core::StoryboardStore& store, QWidget* parent);

 protected:
  void paint(QPainter& painter) override;

 private:
  const core::StoryboardStore& store_;
};

}  // namespace ui::editor::detail

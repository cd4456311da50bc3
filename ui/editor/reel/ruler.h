#pragma once

#include <cstdint>
#include <vector>

#include <QFont>
#include <QStaticText>

#include "ui/editor/reel/reel_row.h"

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

// The reel's ruler of output time, 15 high: a tick with its time every 10 s (the last on
// the right edge when the cut ends on one) and the in and out marks' glyphs. Empty for an
// empty cut. It paints what the store holds; the reel asks it to repaint.
class Ruler final : public ReelRow {
 public:
  Ruler(const core::StoryboardStore& store, QWidget* parent);

 protected:
  void paint(QPainter& painter) override;

 private:
  // The time of tick `t`, laid out once: a long take has hundreds of ticks, and a trim
  // changes where they lie on every step, but never what they say.
  const QStaticText& tickLabel(std::int64_t t, const QFont& font);

  const core::StoryboardStore& store_;
  QFont labelFont_;
  std::vector<QStaticText> labels_;  // of 0, 10 s, 20 s, … in labelFont_
};

}  // namespace ui::editor::detail

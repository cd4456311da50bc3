/*
 * Paints the waveform row in a single batch. First a rule line along the bottom, then one
 * rectangle for each bar height that waveformBars gives for the store's kept segments and peaks.
 */
#include "ui/editor/reel/waveform_lane.h"

#include <QPainter>

#include "core/editor/storyboard_store.h"
#include "ui/editor/reel/waveform_bars.h"
#include "ui/kit/appearance.h"

namespace ui::editor::detail {

namespace {

constexpr int kHeight = 26;

}  // namespace

WaveformLane::WaveformLane(const core::StoryboardStore& store, QWidget* parent)
    : ReelRow(kHeight, parent), store_(store) {}

void WaveformLane::paint(QPainter& painter) {
  const EditorPalette& palette = editorPalette();
  // The rule fills the row's last pixel row. Bars are drawn after it and reach the bottom edge, so
  // they cover the rule wherever they stand.
  painter.fillRect(QRectF(0, kHeight - 1, width(), 1), palette.rule);
  const std::vector<core::Segment*> kept = store_.kept();
  // Both are held in locals so that the spans passed to waveformBars point at storage that lives
  // through the call.
  const std::vector<double> peaks = store_.peaks();
  const std::vector<double> heights = waveformBars(kept, store_.totalMs(), peaks, width(), kHeight);
  std::vector<QRectF> bars;
  bars.reserve(heights.size());
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // Bar i sits at x = 2i and is one pixel wide, running from kHeight − h down to the bottom. For
    // example, h = 13 covers y 13 to 26.
    bars.emplace_back(static_cast<qreal>(i) * kWaveformBarStepPx, kHeight - heights[i], 1, heights[i]);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.wave);
  painter.drawRects(bars.data(), static_cast<int>(bars.size()));
}

}  // namespace ui::editor::detail

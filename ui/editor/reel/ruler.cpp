/*
 * Paints the ruler from the store. Tick positions come from reel_geometry, and tickLabelLefts
 * decides which times fit, so only those ticks are drawn; the in and out glyphs are drawn after
 * them. Tick times are cached as prepared QStaticText, indexed by tick number, and dropped
 * whenever the painter's font differs from labelFont_.
 */
#include "ui/editor/reel/ruler.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QTransform>
#include <QPainter>

#include "core/editor/storyboard_store.h"
#include "ui/editor/reel/reel_geometry.h"
#include "ui/editor/time_format.h"
#include "ui/kit/appearance.h"

namespace ui::editor::detail {

namespace {

constexpr int kHeight = 15;
constexpr qreal kTickTop = 2;
constexpr qreal kTickHeight = 11;
constexpr qreal kMarkOffset = 5;
constexpr qreal kMarkSize = 11;

}  // namespace

Ruler::Ruler(const core::StoryboardStore& store, QWidget* parent)
    : ReelRow(kHeight, parent), store_(store) {}

const QStaticText& Ruler::tickLabel(std::int64_t t, const QFont& font) {
  // A different font makes every cached size wrong, so the cache starts over.
  if (font != labelFont_) {
    labels_.clear();
    labelFont_ = font;
  }
  // Example: 30000 ms is index 3. The loop also fills every lower index, so a slot's position
  // always equals its tick number.
  const auto index = static_cast<std::size_t>(t / kTickStepMs);
  while (labels_.size() <= index) {
    QStaticText label(tc(static_cast<std::int64_t>(labels_.size()) * kTickStepMs));
    label.setTextFormat(Qt::PlainText);
    label.prepare(QTransform(), font);
    labels_.push_back(std::move(label));
  }
  return labels_[index];
}

void Ruler::paint(QPainter& painter) {
  const std::int64_t total = store_.totalMs();
  if (total == 0) return;
  const EditorPalette& palette = editorPalette();
  const qreal w = width();

  const TextStyle tickStyle = palette.mono(9.5, palette.inkFaint);
  painter.setFont(tickStyle.font());
  painter.setPen(tickStyle.color);
  const std::vector<std::int64_t> ticks = rulerTicks(total);
  std::vector<TickLabel> placed;
  placed.reserve(ticks.size());
  for (std::int64_t t : ticks) {
    // The width is measured on the same cached text that gets drawn, so the overlap check uses
    // exact sizes.
    placed.push_back({xOfMs(t, total, w), tickLabel(t, painter.font()).size().width()});
  }
  const std::vector<std::optional<double>> lefts = tickLabelLefts(placed, w);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    // A tick without room for its time draws no line either: the line would run through
    // the time written before it.
    if (!lefts[i]) continue;
    // The widget cannot draw past its edge: the tick on the right edge stands just inside.
    painter.fillRect(QRectF(std::min(placed[i].x, w - 1), kTickTop, 1, kTickHeight), palette.tick);
    const QStaticText& text = tickLabel(ticks[i], painter.font());
    painter.drawStaticText(QPointF(*lefts[i], kTickTop + (kTickHeight - text.size().height()) / 2),
                           text);
  }

  const QFont markFont = fontOf(currentTheme().fontFamilies, kMarkSize, 700);
  const QFontMetricsF markMetrics(markFont);
  painter.setFont(markFont);
  painter.setPen(palette.accent);
  const auto drawMark = [&](std::optional<std::int64_t> mark, const QString& glyph) {
    if (!mark) return;
    const qreal glyphWidth = markMetrics.horizontalAdvance(glyph);
    // Kept inside the reel, for the same reason as the times.
    const qreal x = std::clamp(xOfMs(*mark, total, w) - kMarkOffset, 0.0, std::max(0.0, w - glyphWidth));
    painter.drawText(QRectF(x, 0, glyphWidth, kMarkSize), Qt::AlignVCenter, glyph);
  };
  // A mark the store does not hold is skipped inside drawMark.
  drawMark(store_.markIn(), QStringLiteral("⇥"));
  drawMark(store_.markOut(), QStringLiteral("⇤"));
}

}  // namespace ui::editor::detail

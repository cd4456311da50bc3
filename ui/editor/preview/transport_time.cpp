/*
 * Draws the transport time in a fixed-size widget. setTimes stores the playhead and length strings
 * and updates the accessible name. sizeHint measures the joined text in the time font. paintEvent
 * draws the playhead, then "/" and the length in the faint ink, starting where the playhead's
 * advance ends.
 */
#include "ui/editor/preview/transport_time.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/appearance.h"

namespace ui::editor::detail {

namespace {

QFont timeFont() { return editorPalette().mono(21, std::nullopt, -0.42, 500).font(); }

}  // namespace

TransportTime::TransportTime(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TransportTime::setTimes(const QString& playhead, const QString& length) {
  if (playhead == playhead_ && length == length_) return;
  // Only a change in character count asks the layout to resize; strings of the same length are
  // taken to keep the same width.
  const bool wider = playhead.size() != playhead_.size() || length.size() != length_.size();
  playhead_ = playhead;
  length_ = length;
  setAccessibleName(text());
  if (wider) updateGeometry();
  update();
}

QSize TransportTime::sizeHint() const {
  const QFontMetricsF metrics(timeFont());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
          static_cast<int>(std::ceil(metrics.height()))};
}

void TransportTime::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  const QFont font = timeFont();
  const QFontMetricsF metrics(font);
  QPainter painter(this);
  painter.setFont(font);
  // Centres the font's line height in the widget and puts the baseline one ascent below that
  // line's top.
  const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
  painter.setPen(palette.ink);
  painter.drawText(QPointF(0, baseline), playhead_);
  painter.setPen(palette.inkFaint);
  painter.drawText(QPointF(metrics.horizontalAdvance(playhead_), baseline),
                   QStringLiteral("/") + length_);
}

}  // namespace ui::editor::detail

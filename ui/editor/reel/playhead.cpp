/*
 * Playhead overlay: a thin accent line with an accent time label above it, starting kRise above
 * the reel body. place() sizes the widget to just cover the line and label and records their local
 * x offsets, and paintEvent() draws at those offsets.
 */
#include "ui/editor/reel/playhead.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/editor/time_format.h"
#include "ui/kit/appearance.h"

namespace ui::editor::detail {

namespace {

constexpr qreal kLineWidth = 1.5;
constexpr QMarginsF kLabelPadding{4, 3, 4, 3};

TextStyle labelStyle() { return editorPalette().mono(9.5, QColor(Qt::white), std::nullopt, 600); }

}  // namespace

Playhead::Playhead(QWidget* parent) : QWidget(parent) {
  // Mouse events pass through to the reel underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSizeF Playhead::labelSize() const {
  const QFontMetricsF metrics(labelStyle().font());
  return {std::ceil(metrics.horizontalAdvance(label_)) + kLabelPadding.left() + kLabelPadding.right(),
          std::ceil(metrics.height()) + kLabelPadding.top() + kLabelPadding.bottom()};
}

void Playhead::place(qreal x, const QRect& body, std::int64_t ms) {
  const QString label = tc(ms);
  const bool relabelled = label != label_;
  label_ = label;
  const QSizeF size = labelSize();
  // The label starts at the line; near the right end it turns to end there instead, since
  // nothing may be drawn past the reel.
  const qreal labelLeft = x + size.width() <= body.right() + 1 ? x : x + kLineWidth - size.width();
  // Continuing the example: left = floor(431.5) = 431 and right = 481.5, so the widget is
  // ceil(50.5) = 51 wide.
  const qreal left = std::floor(std::min(x, labelLeft));
  const qreal right = std::max(x + kLineWidth, labelLeft + size.width());
  const QRect geometry(static_cast<int>(left), body.top() - kRise,
                       static_cast<int>(std::ceil(right - left)), body.height() + kRise);
  // The line and label positions are kept relative to the widget's own left edge.
  lineX_ = x - left;
  labelX_ = labelLeft - left;
  if (geometry != this->geometry()) setGeometry(geometry);
  if (relabelled) update();
}

void Playhead::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const EditorPalette& palette = editorPalette();
  painter.fillRect(QRectF(lineX_, kRise, kLineWidth, height() - kRise), palette.accent);
  const QRectF label(QPointF(labelX_, 0), labelSize());
  painter.fillRect(label, palette.accent);
  const TextStyle style = labelStyle();
  painter.setFont(style.font());
  painter.setPen(style.color);
  painter.drawText(label.marginsRemoved(kLabelPadding), Qt::AlignCenter, label_);
}

}  // namespace ui::editor::detail

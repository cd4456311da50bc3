/*
 * Paints the round transport buttons. RingButton keeps a fixed 72-point square and accepts presses
 * only inside its inscribed circle. It draws the state layer, then the ring, then the subclass's
 * mark, with the painter already set to a primary fill and no pen. RecordButton's mark is a disc,
 * StopButton's a rounded square.
 */
#include "ui/palette/transport_buttons.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"

namespace ui::palette::detail {
namespace {

constexpr int kSide = 72;
constexpr qreal kRingWidth = 4;
constexpr qreal kDisc = 52;
constexpr qreal kSquare = 28;
constexpr qreal kSquareRadius = 4;

// A side × side square with the same centre: bounds (0, 0, 72, 72) and side 52 give (10, 10, 52,
// 52).
QRectF centred(const QRectF& bounds, qreal side) {
  return {bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side};
}

}  // namespace

RingButton::RingButton(QWidget* parent) : QAbstractButton(parent) {
  makePressable(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RingButton::sizeHint() const { return {kSide, kSide}; }

bool RingButton::hitButton(const QPoint& position) const {
  const QPointF offset = QPointF(position) - QRectF(rect()).center();
  // Half the smaller side, so even a stretched widget hits only inside its inscribed circle. On 72
  // × 72, an offset of (36, 0) hits and a corner at (36, 36) does not.
  const qreal radius = std::min(width(), height()) / 2.0;
  return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void RingButton::paintEvent(QPaintEvent*) {
  const QColor primary = currentTheme().scheme.primary;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The opacity applies to every later fill and stroke, so ring, layer and mark all dim together.
  if (!isEnabled()) painter.setOpacity(kDisabledContentOpacity);
  // Always 72 points centred in rect(), so a larger widget still draws at the usual size.
  const QRectF bounds = centred(rect(), kSide);
  if (const qreal layer = stateLayerOpacity(*this); layer > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary, layer));
    painter.drawEllipse(bounds);
  }
  // The ring's stroke is centred on its path, so the path runs half a width inside.
  painter.setPen(QPen(primary, kRingWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(bounds.adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2,
                                      -kRingWidth / 2));
  // The pen is cleared and the brush set here, so paintMark only needs to add its shape.
  painter.setPen(Qt::NoPen);
  painter.setBrush(primary);
  paintMark(painter, bounds);
}

RecordButton::RecordButton(QWidget* parent) : RingButton(parent) {}

void RecordButton::paintMark(QPainter& painter, const QRectF& bounds) const {
  painter.drawEllipse(centred(bounds, kDisc));
}

StopButton::StopButton(QWidget* parent) : RingButton(parent) {}

void StopButton::paintMark(QPainter& painter, const QRectF& bounds) const {
  painter.drawRoundedRect(centred(bounds, kSquare), kSquareRadius, kSquareRadius);
}

}  // namespace ui::palette::detail

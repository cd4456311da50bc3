#include "ui/kit/progress_spinner.h"

#include <cmath>
#include <numbers>

#include <QPainter>

#include "ui/kit/appearance.h"

namespace ui {
namespace {

constexpr int kCycleMs = 1333;
// The arc's length swings between these fractions of the circle.
constexpr qreal kShortestArc = 0.03;
constexpr qreal kLongestArc = 0.75;
// Whole turns of the arc's tail in one cycle, so each cycle starts where the last ended.
constexpr qreal kTurns = 3;

}  // namespace

ProgressSpinner::ProgressSpinner(QWidget* parent, int side, qreal stroke)
    : QWidget(parent), side_(side), stroke_(stroke), turn_(this) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  turn_.setStartValue(0.0);
  turn_.setEndValue(1.0);
  turn_.setDuration(kCycleMs);
  turn_.setLoopCount(-1);
  QObject::connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize ProgressSpinner::sizeHint() const { return {side_, side_}; }

void ProgressSpinner::showEvent(QShowEvent* event) {
  turn_.start();
  QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
  turn_.stop();
  QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  const qreal t = turn_.currentValue().toDouble();
  // The arc's head runs ahead while it grows and its tail catches up while it shrinks;
  // the whole arc also turns, so the ends never stand still.
  const qreal swing = (1 - std::cos(2 * std::numbers::pi * t)) / 2;
  const qreal length = kShortestArc + (kLongestArc - kShortestArc) * swing;
  const qreal growth = kLongestArc - kShortestArc;
  const qreal start = t * (kTurns - growth) + (t < 0.5 ? 0 : growth * (1 - swing));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(currentTheme().scheme.primary, stroke_);
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  const QRectF circle = QRectF(rect()).adjusted(stroke_ / 2, stroke_ / 2, -stroke_ / 2,
                                                -stroke_ / 2);
  // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock.
  painter.drawArc(circle, static_cast<int>(std::lround(90 * 16 - start * 360 * 16)),
                  static_cast<int>(std::lround(-length * 360 * 16)));
}

}  // namespace ui

#include "ui/kit/segmented_choice.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

constexpr qreal kMinimumHeight = 40;

}  // namespace

SegmentedChoice::SegmentedChoice(QStringList labels, int selected,
                                 std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent),
      labels_(std::move(labels)),
      selected_(selected),
      onChanged_(std::move(onChanged)) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedChoice::setSelected(int index) {
  if (index == selected_) return;
  selected_ = index;
  update();
}

QFont SegmentedChoice::labelFont() const {
  const BrevantaTheme& theme = currentTheme();
  return fontOf(theme.fontFamilies, theme.segmentedButton.textSize, theme.segmentedButton.weight);
}

qreal SegmentedChoice::segmentWidth(int index) const {
  const SegmentedButtonStyle& style = currentTheme().segmentedButton;
  return QFontMetricsF(labelFont()).horizontalAdvance(labels_[index]) + style.padding.left() +
         style.padding.right();
}

QSize SegmentedChoice::sizeHint() const {
  const SegmentedButtonStyle& style = currentTheme().segmentedButton;
  qreal width = 0;
  for (int i = 0; i < labels_.size(); ++i) width += segmentWidth(i);
  const qreal height = std::max(kMinimumHeight + style.density.heightAdjustment(),
                                QFontMetricsF(labelFont()).height());
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

int SegmentedChoice::segmentAt(const QPoint& position) const {
  if (!rect().contains(position)) return -1;
  qreal right = 0;
  for (int i = 0; i < labels_.size(); ++i) {
    right += segmentWidth(i);
    if (position.x() < right) return i;
  }
  return -1;
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
  const BrevantaTheme& theme = currentTheme();
  const SegmentedButtonStyle& style = theme.segmentedButton;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = outline.height() / 2;
  QPainterPath shape;
  shape.addRoundedRect(outline, radius, radius);
  painter.setClipPath(shape);
  painter.setFont(labelFont());

  qreal left = 0;
  for (int i = 0; i < labels_.size(); ++i) {
    const QRectF segment(left, 0, segmentWidth(i), height());
    const bool isSelected = i == selected_;
    const QColor foreground = !isEnabled()
                                  ? withOpacity(theme.scheme.onSurface, kDisabledContentOpacity)
                              : isSelected ? style.selectedForeground
                                           : style.foreground;
    QColor background = isSelected ? style.selectedBackground : QColor(Qt::transparent);
    if (isEnabled()) {
      const qreal layer = i == pressed_   ? kPressLayerOpacity
                          : i == hovered_ ? kHoverLayerOpacity
                                          : 0;
      background = overlay(background, foreground, layer);
    }
    painter.fillRect(segment, background);
    painter.setPen(foreground);
    painter.drawText(segment, Qt::AlignCenter, labels_[i]);
    if (i > 0) {
      painter.setPen(QPen(style.side, 1));
      painter.drawLine(QPointF(left + 0.5, 0), QPointF(left + 0.5, height()));
    }
    left += segment.width();
  }
  painter.setClipping(false);
  painter.setPen(QPen(style.side, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

void SegmentedChoice::mouseMoveEvent(QMouseEvent* event) {
  const int segment = segmentAt(event->position().toPoint());
  if (segment != hovered_) {
    hovered_ = segment;
    update();
  }
}

void SegmentedChoice::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = segmentAt(event->position().toPoint());
  update();
}

void SegmentedChoice::mouseReleaseEvent(QMouseEvent* event) {
  const int released = segmentAt(event->position().toPoint());
  const bool chosen = event->button() == Qt::LeftButton && released == pressed_ && released >= 0 &&
                      released != selected_;
  pressed_ = -1;
  update();
  if (chosen && onChanged_) guarded(onChanged_, "segmented choice")(released);
}

void SegmentedChoice::leaveEvent(QEvent* event) {
  hovered_ = -1;
  update();
  QWidget::leaveEvent(event);
}

void SegmentedChoice::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace ui

/*
 * A row of labelled segments that works as a controlled single choice. All geometry is worked out
 * again on each call from the current theme's font and segment style: segmentSize feeds
 * segmentRect, sizeHint and segmentAt, so a theme change resizes the row without stored state. The
 * mouse handlers track hovered_ and pressed_, the keyboard handlers track focused_, and all of
 * them only repaint. A choice goes through choose to the owner's callback, and selected_ moves
 * only when the owner calls setSelected. Checked and focus changes of segments are announced to
 * assistive technology through the painted-item helpers.
 */
#include "ui/kit/segmented_choice.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

// Given to buttonSize as the minimum height, with no minimum width.
constexpr qreal kMinimumHeight = 40;

}  // namespace

SegmentedChoice::SegmentedChoice(QStringList labels, int selected,
                                 std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent),
      labels_(std::move(labels)),
      selected_(selected),
      onChanged_(std::move(onChanged)) {
  exposePaintedItems();
  // Without tracking, move events arrive only while a button is held, and the hover layer would
  // not follow the pointer.
  setMouseTracking(true);
  // Tab focus only: a click chooses a segment without taking the keyboard focus.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  // The row keeps its sizeHint, whose width is the sum of the segments' widths.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedChoice::setSelected(int index) {
  // Setting the same index again returns before the repaint and the announcements.
  if (index == selected_) return;
  const int before = selected_;
  selected_ = index;
  update();
  QAccessible::State checked;
  checked.checked = true;
  // Both the segment that lost the check and the one that gained it are announced. Indices outside
  // the labels, such as a starting -1, are skipped. An out-of-range selected_ simply paints no
  // segment as selected.
  for (const int changed : {before, index}) {
    if (changed >= 0 && changed < itemCount()) announcePaintedItemState(this, changed, checked);
  }
}

void SegmentedChoice::choose(int index) {
  // The owner is only asked: selected_ stays as it is until it calls setSelected. Indices outside
  // the labels, the selected index and a missing callback do nothing.
  if (index < 0 || index >= itemCount() || index == selected_ || !onChanged_) return;
  guarded(onChanged_, "segmented choice")(index);
}

QFont SegmentedChoice::labelFont() const {
  const BrevantaTheme& theme = currentTheme();
  return fontOf(theme.fontFamilies, theme.segmentedButton.textSize, theme.segmentedButton.weight);
}

// The label's advance and the font height are the content. The theme's padding, 12 px each side by
// default, and the 40 px minimum height go to the density's buttonSize.
QSizeF SegmentedChoice::segmentSize(int index) const {
  const SegmentedButtonStyle& style = currentTheme().segmentedButton;
  const QFontMetricsF metrics(labelFont());
  return style.density.buttonSize({metrics.horizontalAdvance(labels_[index]), metrics.height()},
                                  style.padding, {0, kMinimumHeight});
}

qreal SegmentedChoice::segmentWidth(int index) const { return segmentSize(index).width(); }

// The left edge is the sum of the earlier segments' widths: with widths 50, 60 and 70, segment 2
// spans 110 to 180. The height is the widget's own, not the segment's.
QRectF SegmentedChoice::segmentRect(int index) const {
  qreal left = 0;
  for (int i = 0; i < index; ++i) left += segmentWidth(i);
  return {left, 0, segmentWidth(index), static_cast<qreal>(height())};
}

// toAlignedRect rounds outward, so the reported rectangle covers the whole painted segment.
QRect SegmentedChoice::itemRect(int index) const { return segmentRect(index).toAlignedRect(); }

// The width is the sum of the segments' widths and the height is the tallest segment's, each
// rounded up: 50.3 + 60.4 gives 111.
QSize SegmentedChoice::sizeHint() const {
  qreal width = 0;
  qreal height = 0;
  for (int i = 0; i < labels_.size(); ++i) {
    const QSizeF segment = segmentSize(i);
    width += segment.width();
    height = std::max(height, segment.height());
  }
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// Each point belongs to the first segment whose right edge lies beyond it: with widths 50 and 60,
// x = 49 gives 0 and x = 50 gives 1. Points right of the last segment, in a row wider than its
// hint, give -1.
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
  // The half-pixel inset puts the 1-pixel outline on pixel centres, inside the widget.
  const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A radius of half the height makes the ends round.
  const qreal radius = outline.height() / 2;
  QPainterPath shape;
  shape.addRoundedRect(outline, radius, radius);
  // Clipping keeps the square segment fills out of the rounded corners.
  painter.setClipPath(shape);
  painter.setFont(labelFont());

  for (int i = 0; i < labels_.size(); ++i) {
    const QRectF segment = segmentRect(i);
    const bool isSelected = i == selected_;
    const QColor foreground = !isEnabled()
                                  ? withOpacity(theme.scheme.onSurface, kDisabledContentOpacity)
                              : isSelected ? style.selectedForeground
                                           : style.foreground;
    QColor background = isSelected ? style.selectedBackground : QColor(Qt::transparent);
    // Press wins over hover, and a disabled row shows neither. On an unselected, transparent
    // segment, hover gives the foreground colour at alpha 0.08.
    if (isEnabled()) {
      const qreal layer = i == pressed_   ? kPressLayerOpacity
                          : i == hovered_ ? kHoverLayerOpacity
                                          : 0;
      background = overlay(background, foreground, layer);
    }
    painter.fillRect(segment, background);
    painter.setPen(foreground);
    painter.drawText(segment, Qt::AlignCenter, labels_[i]);
    // Each segment but the first draws the divider on its own left edge.
    if (i > 0) {
      painter.setPen(QPen(style.side, 1));
      painter.drawLine(QPointF(segment.left() + 0.5, 0), QPointF(segment.left() + 0.5, height()));
    }
  }
  // The clip is lifted first: clipped to its own path, the outer half of the outline stroke would
  // be cut off.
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
  // Only the left button presses, so other buttons leave pressed_ as it was.
  if (event->button() != Qt::LeftButton) return;
  pressed_ = segmentAt(event->position().toPoint());
  update();
}

void SegmentedChoice::mouseReleaseEvent(QMouseEvent* event) {
  const int released = segmentAt(event->position().toPoint());
  // A choice needs release over the pressed segment. A press and release both outside the segments
  // match at -1, which choose rejects.
  const bool chosen = event->button() == Qt::LeftButton && released == pressed_;
  pressed_ = -1;
  update();
  // pressed_ is cleared before the callback runs, so an owner that calls setSelected repaints a
  // row with no press layer.
  if (chosen) choose(released);
}

void SegmentedChoice::leaveEvent(QEvent* event) {
  hovered_ = -1;
  update();
  QWidget::leaveEvent(event);
}

void SegmentedChoice::changeEvent(QEvent* event) {
  // Sizes come from the current theme, so the layout is asked to read sizeHint again.
  if (event->type() == QEvent::PaletteChange) updateGeometry();
  QWidget::changeEvent(event);
}

void SegmentedChoice::keyPressEvent(QKeyEvent* event) {
  const std::optional<ItemKeyAction> action = itemKeyAction(*event, focused_, itemCount());
  if (!action) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (action->press) {
    choose(action->index);
  } else {
    moveFocus(action->index);
  }
  // The event is accepted so a key that moved or chose is not passed on to the parent.
  event->accept();
}

void SegmentedChoice::focusInEvent(QFocusEvent* event) {
  // Tab arrives on the first segment and Shift+Tab on the last, as on a row of buttons;
  // anything else on the selected one.
  switch (event->reason()) {
    case Qt::TabFocusReason:
      moveFocus(0);
      break;
    case Qt::BacktabFocusReason:
      moveFocus(itemCount() - 1);
      break;
    default:
      // max turns a selection of -1 into the first segment.
      moveFocus(std::max(selected_, 0));
  }
  QWidget::focusInEvent(event);
  // The widget's own focus is announced after this handler; the segment comes after it, so
  // that a screen reader ends on the segment.
  QTimer::singleShot(0, this, [this] {
    if (hasFocus()) announcePaintedItemFocused(this, focused_);
  });
}

bool SegmentedChoice::focusNextPrevChild(bool next) {
  // Inside the row, Tab steps through the segments. Past either end, for example next from the
  // last of three, the base class moves focus out of the row.
  const int target = focused_ + (next ? 1 : -1);
  if (hasFocus() && target >= 0 && target < itemCount()) {
    moveFocus(target);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void SegmentedChoice::moveFocus(int index) {
  // With no labels the clamp bounds would be 0 and -1, which std::clamp does not allow.
  if (itemCount() == 0) return;
  focused_ = std::clamp(index, 0, itemCount() - 1);
  // The application's focus ring moves to the segment as the row paints again.
  update();
  announcePaintedItemFocused(this, focused_);
}

}  // namespace ui

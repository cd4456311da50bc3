/*
 * Lays out, paints and keyboard-drives the chapter tabs from the store's kept segments. tabBoxes()
 * rebuilds every box from the store on each call and caches nothing, so paint(), tabAt() and
 * itemRect() all see the same layout of the current cut. Only paint() applies the drag, offsetting
 * the one dragged tab by dragDx_. Keys go through itemKeyAction: they either move focusedIndex_ or
 * press the item through KeptSegmentItems, which selects that segment in the store. sync() is what
 * repaints after a store change and announces a changed tab count.
 */
#include "ui/editor/reel/chapter_tabs.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/editor/storyboard_store.h"
#include "ui/editor/reel/kept_segments.h"
#include "ui/editor/reel/reel_geometry.h"
#include "ui/editor/reel/selection_fade.h"
#include "ui/editor/time_format.h"
#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"

namespace ui::editor::detail {

namespace {

// Row height handed to ReelRow; tabBoxes() centres each box vertically inside it.
constexpr int kHeight = 22;
constexpr qreal kPaddingX = 7;
constexpr qreal kPaddingY = 3;
constexpr qreal kRadius = 5;
constexpr qreal kDurationGap = 6;
// Narrower tabs leave their duration out.
constexpr qreal kDurationMinTabWidth = 64;

// tabBoxes() measures the height with the unselected style, so a box's height never depends on
// selection.
TextStyle labelStyle(const EditorPalette& palette, bool selected) {
  return palette.serif(10.5, selected ? QColor(Qt::white) : palette.inkSoft);
}

TextStyle durationStyle(const EditorPalette& palette, bool selected) {
  return palette.mono(9.5, selected ? withOpacity(Qt::white, 0.85) : palette.inkSoft);
}

// Linear blend per channel, alpha included, rounded: 0 gives `from`, 1 gives `to`, and a channel
// going from 0 to 255 at 0.5 becomes lround(127.5) = 128.
QColor mixed(const QColor& from, const QColor& to, qreal amount) {
  const auto channel = [amount](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * amount));
  };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

// A box with rounded top corners and a square bottom; `closed` adds the bottom edge.
QPainterPath tabOutline(const QRectF& box, bool closed) {
  // The radius shrinks so both arcs fit: a box 8 wide gets r = 4, and one only 3 high gets r = 3.
  const qreal r = std::min({kRadius, box.width() / 2, box.height()});
  QPainterPath path;
  path.moveTo(box.bottomLeft());
  path.lineTo(box.left(), box.top() + r);
  path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
  path.lineTo(box.right() - r, box.top());
  path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
  path.lineTo(box.bottomRight());
  // Left open, the path has no bottom edge, so stroking it leaves the tab's foot unlined.
  if (closed) path.closeSubpath();
  return path;
}

}  // namespace

// StrongFocus lets both Tab and a click give focus, which keyPressEvent needs.
ChapterTabs::ChapterTabs(core::StoryboardStore& store, const SelectionFade& fade, QWidget* parent)
    : ReelRow(kHeight, parent), KeptSegmentItems(store), store_(store), fade_(fade) {
  setFocusPolicy(Qt::StrongFocus);
  exposePaintedItems();
}

// announcedCount_ starts at -1, so the first sync always announces, even with no tabs; after that
// only a change in count does.
void ChapterTabs::sync() {
  const int count = itemCount();
  if (count != announcedCount_) {
    announcedCount_ = count;
    announcePaintedItemsChanged(this);
  }
  update();
}

void ChapterTabs::setDrag(std::optional<std::int64_t> index, double dx) {
  // An unchanged drag returns early and causes no repaint.
  if (index == dragIndex_ && dx == dragDx_) return;
  dragIndex_ = index;
  dragDx_ = dx;
  update();
}

// With a total of 0 there are no boxes, so paint(), tabAt() and itemRect() all see an empty row.
std::vector<QRectF> ChapterTabs::tabBoxes() const {
  const std::int64_t total = store_.totalMs();
  if (total == 0) return {};
  const std::vector<core::Segment*> kept = store_.kept();
  const std::vector<double> widths = rowWidths(durationsOf(kept), total, width(), kMinTabWidth);
  // Example: a font 13.2 high gives ceil 14 plus 6 of padding = 20, so top = (22 − 20) / 2 = 1.
  const qreal height = std::ceil(QFontMetricsF(labelStyle(editorPalette(), false).font()).height()) +
                       2 * kPaddingY;
  const qreal top = (kHeight - height) / 2;
  std::vector<QRectF> boxes;
  boxes.reserve(widths.size());
  qreal x = 0;
  for (double w : widths) {
    boxes.emplace_back(x, top, w, height);
    // Boxes run left to right in play order, each starting kRowGap past the previous one's right
    // edge.
    x += w + kRowGap;
  }
  return boxes;
}

// Works on the undragged layout, so a point in a gap between tabs gives nothing.
std::optional<std::int64_t> ChapterTabs::tabAt(QPointF point) const {
  const std::vector<QRectF> boxes = tabBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].contains(point)) return static_cast<std::int64_t>(i);
  }
  return std::nullopt;
}

void ChapterTabs::paint(QPainter& painter) {
  const std::int64_t total = store_.totalMs();
  if (total == 0) return;
  const EditorPalette& palette = editorPalette();
  const std::vector<core::Segment*> kept = store_.kept();
  const std::vector<QRectF> boxes = tabBoxes();
  const std::optional<std::string>& selectedId = store_.selectedId();
  painter.setRenderHint(QPainter::Antialiasing);

  const auto paintTab = [&](std::size_t i, qreal shift) {
    const QRectF box = boxes[i].translated(shift, 0);
    // Tabs lying wholly outside the widget are skipped.
    if (box.left() >= width() || box.right() <= 0) return;
    const core::Segment& segment = *kept[i];
    const bool selected = selectedId == segment.id;
    // The fill blends from tabFill toward accent by the fade's amount for this segment, so
    // selection changes can animate.
    painter.fillPath(tabOutline(box, true),
                     mixed(palette.tabFill, palette.accent, fade_.amount(segment.id)));
    painter.setPen(QPen(palette.rule, 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel on the left, top and right so the 1-pixel line falls on pixel centres;
    // the open path leaves the bottom unstroked.
    painter.drawPath(tabOutline(box.adjusted(0.5, 0.5, -0.5, 0), false));

    const QRectF inner = box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    // A tab no wider than twice kPaddingX gets its outline but no text.
    if (inner.width() <= 0) return;
    qreal durationSpace = 0;
    QString duration;
    const TextStyle durationText = durationStyle(palette, selected);
    const QFontMetricsF durationMetrics(durationText.font());
    // The duration appears only on tabs wider than 64 pixels, and it takes its gap plus its width
    // from the space the label can use.
    if (box.width() > kDurationMinTabWidth) {
      duration = tc(segment.durationMs());
      durationSpace = kDurationGap + durationMetrics.horizontalAdvance(duration);
    }
    const TextStyle label = labelStyle(palette, selected);
    const QFontMetricsF labelMetrics(label.font());
    // std::max keeps the elide width at or above 0 when the duration alone is wider than the inner
    // box.
    const QString name = labelMetrics.elidedText(segmentLabel(segment, i), Qt::ElideRight,
                                                 std::max(0.0, inner.width() - durationSpace));
    const qreal labelWidth = labelMetrics.horizontalAdvance(name);
    painter.setFont(label.font());
    painter.setPen(label.color);
    painter.drawText(QRectF(inner.left(), inner.top(), labelWidth + 1, inner.height()),
                     Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (!duration.isEmpty()) {
      painter.setFont(durationText.font());
      painter.setPen(durationText.color);
      // The duration starts right after the label's actual width, not at the right edge of the
      // inner box.
      painter.drawText(QRectF(inner.left() + labelWidth + kDurationGap, inner.top(),
                              durationSpace, inner.height()),
                       Qt::AlignVCenter | Qt::TextSingleLine, duration);
    }
  };

  // Every tab but the dragged one is drawn first, at its own place.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (dragIndex_ != static_cast<std::int64_t>(i)) paintTab(i, 0);
  }
  // The dragged tab last, so it passes over its neighbours.
  if (dragIndex_ && *dragIndex_ >= 0 && *dragIndex_ < static_cast<std::int64_t>(boxes.size())) {
    paintTab(static_cast<std::size_t>(*dragIndex_), dragDx_);
  }
}

// Out-of-range indexes get an empty QRect; toRect() rounds the float box.
QRect ChapterTabs::itemRect(int index) const {
  const std::vector<QRectF> boxes = tabBoxes();
  return index < static_cast<int>(boxes.size()) ? boxes[static_cast<std::size_t>(index)].toRect()
                                                : QRect();
}

// Clamps into the tab range; with no tabs, focus stays as it was.
void ChapterTabs::moveFocus(int index) {
  const int count = itemCount();
  if (count == 0) return;
  focusedIndex_ = std::clamp(index, 0, count - 1);
  update();
}

// Keys that itemKeyAction does not map go to QWidget; a press selects through pressItem, and any
// other action only moves focus.
void ChapterTabs::keyPressEvent(QKeyEvent* event) {
  const std::optional<ItemKeyAction> action = itemKeyAction(*event, focusedIndex_, itemCount());
  if (!action) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (action->press) {
    guarded([this, index = action->index] { pressItem(index); }, "select tab")();
  } else {
    moveFocus(action->index);
  }
  event->accept();
}

// With several matches the last one wins; with no selected tab the previous focusedIndex_ is kept,
// and moveFocus clamps it.
void ChapterTabs::focusInEvent(QFocusEvent* event) {
  // Focus arrives on the selected tab.
  const std::vector<core::Segment*> kept = store_.kept();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (store_.selectedId() == kept[i]->id) focusedIndex_ = static_cast<int>(i);
  }
  moveFocus(focusedIndex_);
  QWidget::focusInEvent(event);
}

}  // namespace ui::editor::detail

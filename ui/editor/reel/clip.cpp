/*
 * Hit-testing and painting for one clip, all derived from its box and selected flag. The handle
 * boxes come from those two values alone, so partAt() and paint() always agree on where the
 * handles are.
 */
#include "ui/editor/reel/clip.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

#include "ui/kit/editor_palette.h"
#include "ui/kit/theme.h"

namespace ui::editor::detail {

namespace {

// A selected clip shows slim handles; an unselected one has wider, invisible ones that are
// easier to catch.
constexpr qreal kSelectedHandleWidth = 4;
constexpr qreal kHandleWidth = 6;
// The frame is 2 wide and is drawn inset by half its width, so it stays inside the box.
constexpr qreal kFrameWidth = 2;

// The part of a picture of `size` that covers a box of `target`'s shape, centred.
QRectF coverSource(const QSizeF& size, const QSizeF& target) {
  // Uses the larger ratio so the picture fills the box. Example: 160×90 into 40×30 gives scale 1/3
  // and a shown part of 120×90 at (20, 0), cropping 20 from each side. paint() only calls this
  // with a non-null pixmap.
  const qreal scale = std::max(target.width() / size.width(), target.height() / size.height());
  const QSizeF shown(target.width() / scale, target.height() / scale);
  return {QPointF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown};
}

}  // namespace

QRectF Clip::handleBox(core::Edge edge) const {
  // The width is clamped to the box, so in a clip 3 wide both handles cover all of it and partAt()
  // reports rightHandle.
  const qreal width = std::min(selected_ ? kSelectedHandleWidth : kHandleWidth, box_.width());
  const qreal left = edge == core::Edge::left ? box_.left() : box_.right() - width;
  return {left, box_.top(), width, box_.height()};
}

std::optional<ClipPart> Clip::partAt(QPointF point) const {
  if (handleBox(core::Edge::right).contains(point)) return ClipPart::rightHandle;
  if (handleBox(core::Edge::left).contains(point)) return ClipPart::leftHandle;
  if (box_.contains(point)) return ClipPart::body;
  return std::nullopt;
}

void Clip::paint(QPainter& painter, const EditorPalette& palette, const QPixmap* thumbnail,
                 double selectedAmount) const {
  // A missing or null thumbnail gets the blank fill.
  if (thumbnail != nullptr && !thumbnail->isNull()) {
    painter.drawPixmap(box_, *thumbnail, coverSource(QSizeF(thumbnail->size()), box_.size()));
  } else {
    painter.fillRect(box_, palette.thumbBlank);
  }
  // The frame's opacity follows selectedAmount, so it fades in and out.
  if (selectedAmount > 0) {
    const qreal inset = kFrameWidth / 2;
    painter.setPen(QPen(withOpacity(palette.accent, selectedAmount), kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box_.adjusted(inset, inset, -inset, -inset));
  }
  // Handles are drawn only when selected; an unselected clip's wider handles still hit-test but
  // stay invisible.
  if (selected_) {
    painter.fillRect(handleBox(core::Edge::left), palette.accent);
    painter.fillRect(handleBox(core::Edge::right), palette.accent);
  }
}

}  // namespace ui::editor::detail

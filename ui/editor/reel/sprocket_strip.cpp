/*
 * Lays out, paints and hit-tests the film strip from the store. lane() computes the clip boxes
 * from rowWidths and, when deleted segments are shown, the seam marks; paint, clipAt, sync and
 * itemRect each recompute it from store_.kept() on every call. sync also hands the clips in view
 * to thumbnails_, and tells assistive technology when the number of clips changes. Drags of bin
 * segments are recognised through BinSegmentMime, and a drop inserts at the gap that gapAt finds.
 * Mouse moves only set the cursor and pass the event on to the reel.
 */
#include "ui/editor/reel/sprocket_strip.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/editor/storyboard_store.h"
#include "ui/editor/add_from_bin.h"
#include "ui/editor/bin_segment_mime.h"
#include "ui/editor/reel/deleted_seams.h"
#include "ui/editor/reel/kept_segments.h"
#include "ui/editor/reel/perforation_band.h"
#include "ui/editor/reel/reel_geometry.h"
#include "ui/editor/reel/selection_fade.h"
#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"

namespace ui::editor::detail {

namespace {

constexpr qreal kBorder = 1;
constexpr qreal kLaneHeight = 62;
constexpr qreal kLanePadding = 1;
constexpr qreal kDropFrameWidth = 1.5;
// The total height is the two borders, the two perforation bands and the lane.
constexpr int kHeight = static_cast<int>(2 * kBorder + 2 * PerforationBand::kHeight + kLaneHeight);

constexpr qreal kHatchStep = 4;

// The deleted segments of a seam: the blank fill, dimmed, struck through with diagonal
// lines, over the join of the clips.
void paintDeletedMark(QPainter& painter, const EditorPalette& palette, const QRectF& mark) {
  // save and restore undo the clip rectangle, pen and antialiasing for the code that follows.
  painter.save();
  painter.setClipRect(mark, Qt::IntersectClip);
  painter.fillRect(mark, withOpacity(palette.thumbBlank, 0.55));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(withOpacity(palette.inkSoft, 0.6), 1));
  // Each line rises by the mark's height, at 45°, so starting one height to the left covers the
  // bottom-left corner. The clip rectangle trims what lies outside the mark.
  for (qreal x = mark.left() - mark.height(); x < mark.right(); x += kHatchStep) {
    painter.drawLine(QPointF(x, mark.bottom()), QPointF(x + mark.height(), mark.top()));
  }
  painter.restore();
}

}  // namespace

SprocketStrip::SprocketStrip(core::StoryboardStore& store, const SelectionFade& fade,
                             QWidget* parent)
    : ReelRow(kHeight, parent), KeptSegmentItems(store), store_(store), fade_(fade),
      thumbnails_(*this, store) {
  setAcceptDrops(true);
  setMouseTracking(true);
  exposePaintedItems();
}

QRectF SprocketStrip::laneBox() const {
  // The lane lies inside the border, below the top band.
  return {kBorder, kBorder + PerforationBand::kHeight, width() - 2 * kBorder, kLaneHeight};
}

SprocketStrip::Lane SprocketStrip::lane(const std::vector<core::Segment*>& kept) const {
  Lane laidOut;
  const std::int64_t total = store_.totalMs();
  const QRectF box = laneBox();
  const double left = box.left() + kLanePadding;
  std::vector<LaneSpan> spans;
  if (total > 0) {
    // Each span starts where the previous one ended plus kRowGap. With an empty cut no spans are
    // made.
    const std::vector<double> widths = rowWidths(durationsOf(kept), total, width(), kMinClipWidth);
    spans.reserve(kept.size());
    double x = left;
    for (double clipWidth : widths) {
      spans.push_back({x, clipWidth});
      x += clipWidth + kRowGap;
    }
  }
  // The marks are laid over spans that are already placed, so showing deleted segments moves no
  // clip.
  if (store_.showDeleted()) {
    const std::vector<std::size_t> seams = deletedSeams(store_.sidecar().segments, kept);
    for (const LaneSpan& mark : seamMarks(spans, seams, left)) {
      laidOut.deleted.emplace_back(mark.left, box.top(), mark.width, box.height());
    }
  }
  const std::optional<std::string>& selectedId = store_.selectedId();
  laidOut.clips.reserve(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // A clip is marked selected when its id matches the store's selected id.
    laidOut.clips.emplace_back(QRectF(spans[i].left, box.top(), spans[i].width, box.height()),
                               selectedId == kept[i]->id);
  }
  return laidOut;
}

void SprocketStrip::sync() {
  const std::vector<core::Segment*> kept = store_.kept();
  const std::vector<Clip> laidOut = lane(kept).clips;
  std::vector<const core::Segment*> shown;
  std::vector<std::string> ids;
  ids.reserve(kept.size());
  const qreal laneEnd = laneBox().right();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ids.push_back(kept[i]->id);
    // Clips past the lane's end are not seen, so they ask for no picture.
    if (i < laidOut.size() && laidOut[i].box().left() < laneEnd) shown.push_back(kept[i]);
  }
  thumbnails_.refresh(shown, ids);
  // Because announcedCount_ starts at -1, the first sync always announces.
  if (announcedCount_ != static_cast<int>(kept.size())) {
    announcedCount_ = static_cast<int>(kept.size());
    announcePaintedItemsChanged(this);
  }
  update();
}

void SprocketStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width changes the clip widths and which clips are in view, so the pictures are asked for
  // again.
  guarded([this] { sync(); }, "sprocket strip")();
}

std::optional<ClipHit> SprocketStrip::clipAt(QPointF point) const {
  // Points on the bands or the border hit no clip.
  if (!laneBox().contains(point)) return std::nullopt;
  const std::vector<core::Segment*> kept = store_.kept();
  const std::vector<Clip> laidOut = lane(kept).clips;
  for (std::size_t i = 0; i < laidOut.size(); ++i) {
    // Clips are checked left to right, and the first one whose part contains the point wins.
    if (const std::optional<ClipPart> part = laidOut[i].partAt(point)) {
      return ClipHit{static_cast<std::int64_t>(i), kept[i]->id, *part};
    }
  }
  return std::nullopt;
}

void SprocketStrip::paint(QPainter& painter) {
  const EditorPalette& palette = editorPalette();
  const QRectF box = rect();
  painter.fillRect(box, palette.thumbBlank);
  const PerforationBand band{.holeColor = palette.paper, .bandColor = palette.thumbBlank};
  const qreal inner = box.width() - 2 * kBorder;
  band.paint(painter, QRectF(kBorder, kBorder, inner, PerforationBand::kHeight));
  band.paint(painter, QRectF(kBorder, box.height() - kBorder - PerforationBand::kHeight, inner,
                             PerforationBand::kHeight));
  const QRectF laneRect = laneBox();
  painter.fillRect(laneRect, palette.filmEdge);

  painter.save();
  painter.setClipRect(laneRect);
  const std::vector<core::Segment*> kept = store_.kept();
  const Lane laidOut = lane(kept);
  for (std::size_t i = 0; i < laidOut.clips.size(); ++i) {
    const Clip& clip = laidOut.clips[i];
    // Clip boxes only grow in x, so the first one past the lane ends the loop.
    if (clip.box().left() >= laneRect.right()) break;
    clip.paint(painter, palette, thumbnails_.picture(kept[i]->id), fade_.amount(kept[i]->id));
  }
  for (const QRectF& mark : laidOut.deleted) paintDeletedMark(painter, palette, mark);
  painter.restore();

  // The frame last, over everything it borders.
  painter.setRenderHint(QPainter::Antialiasing);
  // The rectangle is inset by half the pen width to keep the stroke inside the widget. For
  // example, the 1.5 px drop frame is inset by 0.75.
  const qreal frameWidth = dropHover_ ? kDropFrameWidth : kBorder;
  painter.setPen(QPen(dropHover_ ? palette.accent : palette.filmEdge, frameWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box.adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2));
}

void SprocketStrip::mouseMoveEvent(QMouseEvent* event) {
  // While a button is down the cursor stays as the press found it, so a trim keeps the
  // resize cursor when the pointer runs ahead of the handle.
  if (event->buttons() == Qt::NoButton) {
    guarded([this, event] {
      const std::optional<ClipHit> hit = clipAt(event->position());
      if (hit && hit->part != ClipPart::body) {
        setCursor(Qt::SizeHorCursor);
      } else {
        unsetCursor();
      }
    }, "sprocket strip")();
  }
  // The reel interprets pointer gestures; it gets the event too.
  event->ignore();
}

void SprocketStrip::setDropHover(bool hover) {
  if (hover == dropHover_) return;
  dropHover_ = hover;
  update();
}

void SprocketStrip::dragEnterEvent(QDragEnterEvent* event) {
  // Only the reel bin's segments are taken; files and text are refused.
  if (BinSegmentMime::of(event->mimeData()) == nullptr) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  setDropHover(true);
}

void SprocketStrip::dragMoveEvent(QDragMoveEvent* event) {
  // Each move must be accepted again, or the drag is refused over the strip.
  if (BinSegmentMime::of(event->mimeData()) == nullptr) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void SprocketStrip::dragLeaveEvent(QDragLeaveEvent*) { setDropHover(false); }

void SprocketStrip::dropEvent(QDropEvent* event) {
  // Hover is cleared first, so the frame returns to normal even for a refused drop.
  setDropHover(false);
  const BinSegmentMime* dragged = BinSegmentMime::of(event->mimeData());
  if (dragged == nullptr) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  guarded([&] {
    // Where the dragged picture's left edge lies: the pointer less the press's offset.
    const qreal x = event->position().x() - dragged->pressOffset().x();
    const std::vector<core::Segment*> kept = store_.kept();
    // Example: with clips of 1000 ms and 3000 ms on a 400 px strip, a left edge at 60 px inserts
    // at index 1.
    const std::size_t index = gapAt(durationsOf(kept), store_.totalMs(), width(), x);
    addFromBinWithStatus(store_, dragged->segment(), static_cast<std::int64_t>(index));
  }, "drop on the reel")();
}

QRect SprocketStrip::itemRect(int index) const {
  const std::vector<Clip> laidOut = lane(store_.kept()).clips;
  // An index past the laid-out clips gets an empty rectangle.
  return index < static_cast<int>(laidOut.size()) ? laidOut[static_cast<std::size_t>(index)].box().toRect()
                                                  : QRect();
}

}  // namespace ui::editor::detail

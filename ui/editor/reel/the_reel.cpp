/*
 * Assembles the reel as a heading over a body of rows, with the playhead above them, and turns
 * pointer gestures into store calls. sync pushes the store's state into the heading, the selection
 * fade, each row and the playhead. A left press in the body records a Gesture with its target and
 * seeks at once. Moving 3 px sideways turns it into a drag that either reorders tabs, trims a clip
 * edge or keeps seeking. Release commits the drag, or otherwise acts as a click that presses a tab
 * or selects a clip; hiding ends a gesture the same way but never clicks.
 */
#include "ui/editor/reel/the_reel.h"

#include <cmath>

#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "ui/editor/reel/chapter_tabs.h"
#include "ui/editor/reel/kept_segments.h"
#include "ui/editor/reel/playhead.h"
#include "ui/editor/reel/reel_geometry.h"
#include "ui/editor/reel/reel_heading.h"
#include "ui/editor/reel/ruler.h"
#include "ui/editor/reel/sprocket_strip.h"
#include "ui/editor/reel/waveform_lane.h"
#include "ui/kit/guarded.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

constexpr int kWaveformMargin = 7;
// A press becomes a horizontal drag once the pointer has moved this far sideways.
constexpr double kDragSlopPx = 3;

}  // namespace

TheReel::TheReel(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), fade_([this] {
        tabs_->update();
        strip_->update();
      }) {
  buildLayout();
  sync();
}

void TheReel::buildLayout() {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  heading_ = new ReelHeading(this);
  body_ = new QWidget(this);
  ruler_ = new Ruler(*store_, body_);
  tabs_ = new ChapterTabs(*store_, fade_, body_);
  strip_ = new SprocketStrip(*store_, fade_, body_);
  waveform_ = new WaveformLane(*store_, body_);
  // The playhead is a child of the reel rather than the body, so its label can rise above the
  // body. raise() below keeps it over the rows.
  playhead_ = new Playhead(this);
  heading_->setObjectName(QStringLiteral("heading"));
  ruler_->setObjectName(QStringLiteral("ruler"));
  tabs_->setObjectName(QStringLiteral("chapterTabs"));
  strip_->setObjectName(QStringLiteral("sprocketStrip"));
  waveform_->setObjectName(QStringLiteral("waveform"));
  playhead_->setObjectName(QStringLiteral("playhead"));

  auto* rows = new QVBoxLayout(body_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(ruler_);
  rows->addWidget(tabs_);
  rows->addWidget(strip_);
  rows->addSpacing(kWaveformMargin);
  rows->addWidget(waveform_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(heading_);
  column->addWidget(body_);
  playhead_->raise();
}

void TheReel::sync() {
  // The rows' items are named one by one; the rows go by the reel's own name.
  const QString name = l10n().benchTheReel();
  if (tabs_->accessibleName() != name) tabs_->setAccessibleName(name);
  if (strip_->accessibleName() != name) strip_->setAccessibleName(name);
  const std::optional<std::string>& status = store_->status();
  heading_->setStatus(status ? QString::fromStdString(*status) : QString());
  // The fade is updated before the rows sync, so they repaint with the new amounts.
  fade_.setSelected(store_->selectedId());
  ruler_->update();
  tabs_->sync();
  strip_->sync();
  waveform_->update();
  placePlayhead();
}

void TheReel::placePlayhead() {
  const std::int64_t total = store_->totalMs();
  playhead_->setVisible(total > 0);
  if (total == 0) return;
  // The body's geometry is in the reel's coordinates, which is what place() expects.
  const QRect body = body_->geometry();
  playhead_->place(body.left() + xOfMs(store_->playheadMs(), total, body.width()), body,
                   store_->playheadMs());
}

void TheReel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layout has placed the body by now; the playhead follows its new width.
  guarded([this] { placePlayhead(); }, "reel")();
}

double TheReel::bodyWidth() const { return body_->width(); }

void TheReel::seekTo(double x, double width) {
  if (const std::optional<std::int64_t> ms = seekPosition(x, width, store_->totalMs())) {
    // The position is rounded but not clamped; the store clamps it.
    store_->scrubTo(*ms);
  }
}

void TheReel::edgeDrag(const EdgeDragEvent& event, double width) {
  switch (event.phase) {
    case DragPhase::start:
      if (trim_.start(store_->totalMs(), width)) store_->beginEdgeDrag(event.segmentId, event.edge);
      break;
    case DragPhase::update:
      // Moves that round to no time change are not sent to the store.
      if (const std::int64_t deltaMs = trim_.update(event.dx); deltaMs != 0) {
        store_->updateEdgeDrag(deltaMs);
      }
      break;
    case DragPhase::end:
      try {
        store_->endEdgeDrag();
      } catch (...) {
        // The store has taken the trim back and keeps the failure as its error, which the
        // editor shows; the reel carries on.
        logCurrentFailure("trim");
      }
      break;
  }
}

void TheReel::startTabDrag(std::int64_t index) {
  tabDragIndex_ = index;
  tabDragDx_ = 0;
  tabs_->setDrag(tabDragIndex_, tabDragDx_);
}

void TheReel::moveTabDrag(double dx) {
  // A move with no drag started is ignored.
  if (!tabDragIndex_) return;
  tabDragDx_ = dx;
  tabs_->setDrag(tabDragIndex_, tabDragDx_);
}

void TheReel::commitTabDrag(double width) {
  if (!tabDragIndex_) return;
  guarded([&] {
    const std::vector<core::Segment*> kept = store_->kept();
    if (const std::optional<KeptMove> move =
            tabDragMove(durationsOf(kept), store_->totalMs(), width, *tabDragIndex_, tabDragDx_)) {
      store_->reorderKept(move->from, move->to);
    }
  }, "reorder")();
  // Also when nothing moved: the tab falls back into its place.
  tabDragIndex_.reset();
  tabDragDx_ = 0;
  tabs_->setDrag(tabDragIndex_, tabDragDx_);
}

TheReel::PressTarget TheReel::targetAt(QPointF bodyPoint) const {
  // The tabs are checked first. A point on the tab row that misses every tab gets no target,
  // rather than falling through to the strip.
  const QPointF onTabs = bodyPoint - tabs_->geometry().topLeft();
  if (tabs_->rect().contains(onTabs.toPoint())) {
    if (const std::optional<std::int64_t> index = tabs_->tabAt(onTabs)) return OnTab{*index};
    return {};
  }
  const QPointF onStrip = bodyPoint - strip_->geometry().topLeft();
  if (const std::optional<ClipHit> hit = strip_->clipAt(onStrip)) {
    std::optional<core::Edge> handle;
    // A hit on a clip's body leaves the handle empty, so dragging it seeks and a click selects.
    if (hit->part == ClipPart::leftHandle) handle = core::Edge::left;
    if (hit->part == ClipPart::rightHandle) handle = core::Edge::right;
    return OnClip{hit->segmentId, handle};
  }
  return {};
}

void TheReel::mousePressEvent(QMouseEvent* event) {
  // Gesture positions are kept in the body's coordinates.
  const QPointF point = event->position() - body_->geometry().topLeft();
  if (event->button() != Qt::LeftButton || !body_->rect().contains(point.toPoint())) {
    event->ignore();
    return;
  }
  guarded([&] {
    gesture_ = Gesture{.pressX = point.x(), .lastX = point.x(), .target = targetAt(point)};
    // Every press seeks, even one on a tab or a clip.
    seekTo(point.x(), bodyWidth());
  }, "reel press")();
}

void TheReel::mouseMoveEvent(QMouseEvent* event) {
  if (!gesture_ || !(event->buttons() & Qt::LeftButton)) {
    event->ignore();
    return;
  }
  const double x = event->position().x() - body_->geometry().left();
  guarded([&] {
    Gesture& gesture = *gesture_;
    // Example: with a press at x 100, a move to 102.5 is still a click and a move to 103 starts a
    // drag.
    if (!gesture.dragging && std::abs(x - gesture.pressX) >= kDragSlopPx) {
      gesture.dragging = true;
      beginDrag(gesture);
    }
    if (gesture.dragging) continueDrag(gesture, x);
  }, "reel drag")();
}

void TheReel::mouseReleaseEvent(QMouseEvent* event) {
  if (!gesture_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  finishGesture(true);
}

void TheReel::hideEvent(QHideEvent* event) {
  // A drag cut short (the editor closing under the pointer) still ends: a trim is saved.
  finishGesture(false);
  QWidget::hideEvent(event);
}

void TheReel::beginDrag(Gesture& gesture) {
  if (const auto* tab = std::get_if<OnTab>(&gesture.target)) {
    startTabDrag(tab->index);
  } else if (const auto* clip = std::get_if<OnClip>(&gesture.target); clip && clip->handle) {
    edgeDrag({.phase = DragPhase::start, .segmentId = clip->segmentId, .edge = *clip->handle},
             bodyWidth());
  }
}

void TheReel::continueDrag(Gesture& gesture, double x) {
  if (std::holds_alternative<OnTab>(gesture.target)) {
    moveTabDrag(x - gesture.pressX);
  } else if (const auto* clip = std::get_if<OnClip>(&gesture.target); clip && clip->handle) {
    // Trims get the step since the last move, while tab drags get the offset from the press. The
    // first step is measured from the press, because lastX starts there.
    edgeDrag({.phase = DragPhase::update,
              .segmentId = clip->segmentId,
              .edge = *clip->handle,
              .dx = x - gesture.lastX},
             bodyWidth());
  } else {
    seekTo(x, bodyWidth());
  }
  // lastX is only advanced here, once a drag has begun.
  gesture.lastX = x;
}

void TheReel::finishGesture(bool clicked) {
  if (!gesture_) return;
  // The gesture is taken out before it is acted on, so a call reached while handling it finds
  // none.
  const Gesture gesture = std::move(*gesture_);
  gesture_.reset();
  guarded([&] {
    if (gesture.dragging) {
      if (std::holds_alternative<OnTab>(gesture.target)) {
        commitTabDrag(bodyWidth());
      } else if (const auto* clip = std::get_if<OnClip>(&gesture.target); clip && clip->handle) {
        edgeDrag({.phase = DragPhase::end, .segmentId = clip->segmentId, .edge = *clip->handle},
                 bodyWidth());
      }
      // A drag that only seeks has nothing to commit.
      return;
    }
    // A hide ends the gesture without treating it as a click.
    if (!clicked) return;
    if (const auto* tab = std::get_if<OnTab>(&gesture.target)) {
      tabs_->pressItem(static_cast<int>(tab->index));
    } else if (const auto* clip = std::get_if<OnClip>(&gesture.target)) {
      store_->select(clip->segmentId);
    }
  }, "reel release")();
}

}  // namespace ui::editor::detail

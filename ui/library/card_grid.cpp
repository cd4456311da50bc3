/*
 * Shows library entries as a scrolling grid of cards, but builds only the cards whose cells are in
 * view, plus the focused one. Cards that leave the view are hidden, emptied and kept in spare_ for
 * reuse. GridGeometry supplies the column count, cell rectangles, content height and visible index
 * range. The vertical scroll bar's value is the content offset, and every scroll or resize places
 * the cards anew. A single-shot timer delays thumbnail requests until scrolling settles. Keyboard
 * focus moves between each card and its play button, and arrow keys move between cards.
 */
#include "ui/library/card_grid.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include "ui/kit/guarded.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/library/library_card.h"

namespace ui::library::detail {

namespace {

// Points per scroll bar step; a wheel notch is three.
constexpr int kScrollStep = 24;
// How long scrolling must pause before the cards in view ask for their pictures.
constexpr int kScrollSettleMs = 80;

}  // namespace

// The timer is single-shot, so each start() replaces the pending timeout. Every built card asks
// for its thumbnail only once the timer finally fires.
CardGrid::CardGrid(std::shared_ptr<core::CaptureChannel> capture, OpenAction open,
                   QWidget* parent)
    : QAbstractScrollArea(parent), capture_(std::move(capture)), open_(std::move(open)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid itself is only a way in: it hands the focus to a card.
  setFocusPolicy(Qt::TabFocus);
  viewport()->setBackgroundRole(QPalette::Window);
  verticalScrollBar()->setSingleStep(kScrollStep);
  styleScrollBar(*verticalScrollBar());
  thumbnailTimer_.setSingleShot(true);
  auto requestInView = guarded([this] {
    for (const auto& [index, card] : built_) card->requestThumbnail();
  }, "library thumbnails");
  // Called without arguments: the timer's signal carries a private one.
  connect(&thumbnailTimer_, &QTimer::timeout, this,
          [requestInView = std::move(requestInView)]() mutable { requestInView(); });
}

// Cards are matched to the new entries by sidecarPath, so a card whose take only moved keeps its
// widget and gets its new index. Cards whose take is gone are released. An equal list changes
// nothing.
void CardGrid::setEntries(core::LibraryEntries entries) {
  if (entries == entries_) return;
  std::unordered_map<std::string_view, int> indexOf;
  indexOf.reserve(entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    indexOf.emplace(entries[index]->sidecarPath, static_cast<int>(index));
  }
  std::map<int, LibraryCard*> kept;
  for (const auto& [index, card] : built_) {
    const auto found = indexOf.find(card->entry()->sidecarPath);
    if (found == indexOf.end()) {
      release(card);
      continue;
    }
    card->setEntry(entries[found->second]);
    kept.emplace(found->second, card);
  }
  built_ = std::move(kept);
  entries_ = std::move(entries);
  updateScrollRange();
  layoutCards();
  // A zero delay requests the thumbnails on the next pass of the event loop, after this layout.
  thumbnailTimer_.start(0);
}

std::vector<LibraryCard*> CardGrid::builtCards() const {
  std::vector<LibraryCard*> cards;
  cards.reserve(built_.size());
  for (const auto& [index, card] : built_) cards.push_back(card);
  return cards;
}

// Scrolls as little as possible. With a viewport height of 300, a value of 0 and a cell spanning
// 500 to 699, the value becomes min(500, 400) = 400, so the cell's bottom edge meets the
// viewport's. The top is never pushed out of view when the cell is taller than the viewport.
void CardGrid::scrollToCard(int index) {
  const QRect cell = gridGeometry().cellRect(index);
  QScrollBar& bar = *verticalScrollBar();
  const int height = viewport()->height();
  if (cell.top() < bar.value()) {
    bar.setValue(cell.top());
  } else if (cell.bottom() + 1 > bar.value() + height) {
    bar.setValue(std::min(cell.top(), cell.bottom() + 1 - height));
  }
}

void CardGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  layoutCards();
  thumbnailTimer_.start(0);
}

// The offsets are ignored because layoutCards reads the scroll bar's current value.
void CardGrid::scrollContentsBy(int, int) {
  // The cards are placed anew rather than the viewport's pixels moved.
  layoutCards();
  // Each scroll step restarts the 80 ms wait, so steady scrolling requests no thumbnails.
  thumbnailTimer_.start(kScrollSettleMs);
}

// Subtracts both frame edges and the scroll bar gutter from the widget's width.
GridGeometry CardGrid::gridGeometry() const {
  return GridGeometry(width() - 2 * frameWidth() - kScrollBarGutter);
}

void CardGrid::updateScrollRange() {
  const int content = gridGeometry().contentHeight(static_cast<int>(entries_.size()));
  QScrollBar& bar = *verticalScrollBar();
  bar.setPageStep(viewport()->height());
  // The clamp gives a range of 0 to 0 when the content is shorter than the viewport.
  bar.setRange(0, std::max(0, content - viewport()->height()));
}

// Works in three passes. First it releases cards outside the visible range, except the focused
// one, so focus survives scrolling. Then it fills the missing indices in [first, last) from spare
// cards. Finally it places every built card at its cell, shifted up by the scroll offset.
void CardGrid::layoutCards() {
  const GridGeometry grid = gridGeometry();
  const int top = verticalScrollBar()->value();
  const IndexRange inView =
      grid.visibleRange(static_cast<int>(entries_.size()), top, viewport()->height());
  const std::optional<Stop> focused = stopWithFocus();
  for (auto it = built_.begin(); it != built_.end();) {
    if (inView.contains(it->first) || (focused && focused->index == it->first)) {
      ++it;
    } else {
      release(it->second);
      it = built_.erase(it);
    }
  }
  for (int index = inView.first; index < inView.last; ++index) {
    // try_emplace leaves an existing card and its entry untouched.
    auto [it, added] = built_.try_emplace(index, nullptr);
    if (added) {
      it->second = takeSpareCard();
      it->second->setEntry(entries_[index]);
    }
  }
  for (const auto& [index, card] : built_) {
    card->setGeometry(grid.cellRect(index).translated(0, -top));
    card->show();
  }
}

// Each new card is parented to the viewport. Its key presses and those of its play button pass
// through eventFilter. The click connection is made once per card and serves whatever entry the
// card later holds.
LibraryCard* CardGrid::takeSpareCard() {
  if (!spare_.empty()) {
    LibraryCard* card = spare_.back();
    spare_.pop_back();
    return card;
  }
  auto* card = new LibraryCard(capture_, viewport());
  card->installEventFilter(this);
  card->playButton().installEventFilter(this);
  connect(card, &QAbstractButton::clicked, this, guarded([this, card](bool) {
            // Held here: opening may rescan and hand the card another take.
            const std::shared_ptr<const core::LibraryEntry> entry = card->entry();
            if (entry) open_(*entry);
          }, "open take"));
  return card;
}

// The focus moves to the grid before the card is hidden.
void CardGrid::release(LibraryCard* card) {
  const QWidget* focus = window()->focusWidget();
  // Hiding the focused card would send the focus wherever Qt's chain leads.
  if (focus != nullptr && (focus == card || card->isAncestorOf(focus))) setFocus();
  card->hide();
  card->setEntry(nullptr);
  spare_.push_back(card);
}

// Reports which built card, or which card's play button, holds the focus. Focus outside the
// viewport, or on any other descendant, gives nullopt.
std::optional<CardGrid::Stop> CardGrid::stopWithFocus() const {
  const QWidget* focus = window()->focusWidget();
  if (focus == nullptr || !viewport()->isAncestorOf(focus)) return std::nullopt;
  for (const auto& [index, card] : built_) {
    if (focus == card) return Stop{index, false};
    if (focus == &card->playButton()) return Stop{index, true};
  }
  return std::nullopt;
}

// Scrolling and layout come first, so the card for stop.index exists before its lookup.
void CardGrid::focusStop(Stop stop) {
  scrollToCard(stop.index);
  layoutCards();
  const auto found = built_.find(stop.index);
  if (found == built_.end()) return;  // a grid with no height shows no card
  LibraryCard* card = found->second;
  QWidget* target = stop.play ? static_cast<QWidget*>(&card->playButton()) : card;
  target->setFocus(Qt::TabFocusReason);
}

// Tab enters on the first visible card, and Backtab enters on the last visible card's play button,
// matching the reverse order. Focus gained by other means stays on the grid itself.
void CardGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  const auto reason = event->reason();
  if (entries_.empty() || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)) {
    return;
  }
  const IndexRange inView = gridGeometry().visibleRange(
      static_cast<int>(entries_.size()), verticalScrollBar()->value(), viewport()->height());
  if (inView.first == inView.last) return;
  focusStop(reason == Qt::TabFocusReason ? Stop{inView.first, false}
                                         : Stop{inView.last - 1, true});
}

bool CardGrid::focusNextPrevChild(bool next) {
  const std::optional<Stop> from = stopWithFocus();
  if (!from) return QAbstractScrollArea::focusNextPrevChild(next);
  Stop to = *from;
  if (next) {
    // Each card's order is the card, then its play button. Forward from index 3's play button goes
    // to card 4. Backward from card 3 goes to index 2's play button.
    to = from->play ? Stop{from->index + 1, false} : Stop{from->index, true};
  } else {
    to = from->play ? Stop{from->index, false} : Stop{from->index - 1, true};
  }
  // Stepping past either end hands the focus outside the grid.
  if (to.index < 0 || to.index >= static_cast<int>(entries_.size())) return leaveGrid(next);
  focusStop(to);
  return true;
}

// Walks the focus chain in the given direction. It skips the grid's own descendants, hidden or
// disabled widgets, and widgets that take no Tab focus. It returns false when the walk comes back
// to the grid or reaches a null widget.
bool CardGrid::leaveGrid(bool next) {
  const auto step = [next](QWidget* widget) {
    return next ? widget->nextInFocusChain() : widget->previousInFocusChain();
  };
  for (QWidget* widget = step(this); widget != nullptr && widget != this; widget = step(widget)) {
    if (isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled() ||
        (widget->focusPolicy() & Qt::TabFocus) == 0) {
      continue;
    }
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

bool CardGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QAbstractScrollArea::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  // Any modifier other than the keypad one lets the key pass on unhandled.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  const int columns = gridGeometry().columns();
  int step = 0;
  switch (key.key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    // Up and Down move by a whole row: with 4 columns, Up from index 6 goes to index 2.
    case Qt::Key_Up: step = -columns; break;
    case Qt::Key_Down: step = columns; break;
    default: return false;
  }
  const std::optional<Stop> from = stopWithFocus();
  if (!from) return false;
  const int target = from->index + step;
  // The key is consumed even when the target lies outside the entries, so the focus stays put. A
  // move always lands on the card, not its play button.
  if (target >= 0 && target < static_cast<int>(entries_.size())) focusStop({target, false});
  return true;
}

}  // namespace ui::library::detail

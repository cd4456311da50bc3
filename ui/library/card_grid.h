#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractScrollArea>
#include <QTimer>

#include "core/library/library_store.h"
#include "ui/library/grid_geometry.h"

namespace core {
class CaptureChannel;
}

namespace ui::library::detail {

class LibraryCard;

// The library's takes as a scrolling grid of cards (GridGeometry). Lazy: only the cards in
// view are built, from a pool that hands them from take to take as they scroll in and out;
// a card scrolled away drops its picture, and one coming back asks the host again. Pictures
// are asked for once scrolling pauses, so a fling through a year of takes does not ask for
// every frame it passes. The card with the keyboard focus is kept even out of view.
//
// Keys: Tab and Shift+Tab go card, its play button, next card; the arrows move between
// cards along the rows and columns; either scrolls the card into view. Main thread only.
class CardGrid final : public QAbstractScrollArea {
 public:
  using OpenAction = std::function<void(const core::LibraryEntry&)>;

  // The last points of the width on the right are left to the vertical scroll bar, so that
  // the columns do not change when it comes and goes.
  static constexpr int kScrollBarGutter = 16;

  // `open` runs, guarded, when a card is clicked.
  CardGrid(std::shared_ptr<core::CaptureChannel> capture, OpenAction open,
           QWidget* parent = nullptr);

  // Shows `entries` in their order. A take still listed keeps its card, and with it its
  // picture and the focus.
  void setEntries(core::LibraryEntries entries);

  // The cards built now, in the order of the takes they show.
  std::vector<LibraryCard*> builtCards() const;
  // Scrolls so that the card of `index` is wholly in view.
  void scrollToCard(int index);
  // Where the cards lie at the grid's present width.
  GridGeometry gridGeometry() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A place the focus can stop at: a card, or its play button.
  struct Stop {
    int index = 0;
    bool play = false;
  };

  void updateScrollRange();
  // Builds the cards in view, releases the others and places them all.
  void layoutCards();
  LibraryCard* takeSpareCard();
  void release(LibraryCard* card);
  std::optional<Stop> stopWithFocus() const;
  void focusStop(Stop stop);
  // Moves the focus to the nearest focusable widget outside the grid, forwards or back.
  bool leaveGrid(bool next);

  const std::shared_ptr<core::CaptureChannel> capture_;
  const OpenAction open_;
  core::LibraryEntries entries_;
  std::map<int, LibraryCard*> built_;  // by index in entries_
  std::vector<LibraryCard*> spare_;    // hidden, showing nothing
  QTimer thumbnailTimer_;
};

}  // namespace ui::library::detail

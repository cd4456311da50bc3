#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/kit/store_binding.h"

class QDrag;
class QListView;

namespace ui::editor::detail {

class BinModel;

// The reel bin, the editor's left column, 196 wide: segments of the user's other takes in the
// same folder, each with a thumbnail, its title, length and take. A click (or Return or Space
// on the current item) appends the segment to the end of the cut as one undoable step and
// says so in the store's status. A press moved past the platform's drag distance drags it
// instead, and its release is no click: the drag carries the segment
// (ui::editor::BinSegmentMime, with the press's offset in the item) under a 120-wide copy of
// its thumbnail, for the reel to insert where it is dropped.
//
// Only the items in view ask the store for their thumbnails, once per segment they show;
// the latest answer of an item replaces what it showed, and a failure shows the blank box.
// It follows the store through its own binding. The store must be loaded. Main thread only.
class BinColumn final : public QWidget {
 public:
  BinColumn(std::shared_ptr<core::StoryboardStore> store, QWidget* parent);
  ~BinColumn() override;

  // The list of items (for tests).
  QListView& list() const { return *list_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The thumbnail of one row: the segment it was asked for, and the latest answer.
  struct Thumbnail {
    std::optional<core::BinSegment> requestedFor;
    std::uint64_t generation = 0;
    QImage image;
  };

  void buildLayout();
  void sync();
  // Asks for the thumbnails of the rows in view that have none for their segment yet.
  void requestVisibleThumbnails();
  void activate(int row);
  // The drag that a press at `pressOffset` within item `row` starts (not yet executed).
  std::unique_ptr<QDrag> dragOf(int row, QPoint pressOffset) const;

  const std::shared_ptr<core::StoryboardStore> store_;
  std::vector<Thumbnail> thumbnails_;  // by row
  std::uint64_t generation_ = 0;
  std::optional<int> pressedRow_;

  BinModel* model_{};
  QListView* list_{};

  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail

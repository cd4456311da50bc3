#pragma once

#include <functional>

#include <QImage>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPainter;

namespace core {
struct BinSegment;
}

namespace ui::editor::detail {

// Paints `thumbnail` into `box` as the bin shows it: scaled to cover the 16:9 box and
// cropped, or the blank fill when there is none, inside a faint 1-pixel border.
void paintBinThumbnail(QPainter& painter, const QRectF& box, const QImage& thumbnail);

// Paints one offered segment of the reel bin and measures it: its thumbnail (16:9, the
// item's width), then its title and the length of its span on one line, then the other
// take's label, with 11 pixels above and below and a hairline along the bottom. Under the
// pointer or while pressed the item shows the ink response. The bin tells it, per row, the
// segment, its thumbnail and whether it is pressed.
class BinItem final : public QStyledItemDelegate {
 public:
  struct Item {
    const core::BinSegment* segment;  // null for a row that no longer exists
    QImage thumbnail;                 // null while there is none
    bool pressed = false;
  };
  using ItemAt = std::function<Item(int row)>;

  BinItem(ItemAt itemAt, QAbstractItemView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  ItemAt itemAt_;
  QAbstractItemView* view_;
};

}  // namespace ui::editor::detail

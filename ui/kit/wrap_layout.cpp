/*
 * Places items left to right and starts a new run below whenever the next item would pass the
 * available width. Each run is as tall as its tallest item, items are centred vertically within
 * it, and runs are separated by runSpacing. arrange does both jobs: heightForWidth calls it only
 * to measure and setGeometry calls it to place. sizeHint assumes one row and minimumSize the
 * widest item alone. Hidden or otherwise empty items are skipped everywhere. The layout owns its
 * items and deletes them when destroyed.
 */
#include "ui/kit/wrap_layout.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QWidget>

namespace ui {

WrapLayout::WrapLayout(int spacing, int runSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

int WrapLayout::count() const { return static_cast<int>(items_.size()); }

// QList::value gives a null pointer for an index out of range.
QLayoutItem* WrapLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* WrapLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  // Measures at the content width only, then adds the top and bottom margins back.
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) +
         margins.top() + margins.bottom();
}

QSize WrapLayout::sizeHint() const {
  // Everything on one row.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    width += (width > 0 ? spacing_ : 0) + item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins margins = contentsMargins();
  return QSize(width, height).grownBy(margins);
}

QSize WrapLayout::minimumSize() const {
  // The widest item alone on its row.
  QSize size;
  for (const QLayoutItem* item : items_) {
    // expandedTo keeps the largest width and the largest height separately, so they may come from
    // different items.
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  }
  return size.grownBy(contentsMargins());
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  int y = rect.y();
  std::vector<QLayoutItem*> run;
  int runWidth = 0;
  int runHeight = 0;
  const auto finishRun = [&] {
    if (run.empty()) return;
    if (apply) {
      int x = rect.x();
      for (QLayoutItem* item : run) {
        const QSize size = item->sizeHint();
        // Centred in the run: in a 32-pixel run a 20-pixel item is placed (32 − 20) / 2 = 6 pixels
        // down.
        item->setGeometry(QRect(QPoint(x, y + (runHeight - size.height()) / 2), size));
        x += size.width() + spacing_;
      }
    }
    y += runHeight + runSpacing_;
    run.clear();
    runWidth = 0;
    runHeight = 0;
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    // An item wider than the whole row still gets placed, alone on its own run, because wrapping
    // needs a non-empty run; at width 100 with spacing 8, items of 60 and 40 need 108 and wrap.
    if (!run.empty() && runWidth + spacing_ + size.width() > rect.width()) finishRun();
    runWidth += (run.empty() ? 0 : spacing_) + size.width();
    runHeight = std::max(runHeight, size.height());
    run.push_back(item);
  }
  finishRun();
  // The last run's trailing spacing is removed, and no items gives 0: two runs of 24 with
  // runSpacing 8 end y at 64 and return 56.
  return y == rect.y() ? 0 : y - rect.y() - runSpacing_;
}

}  // namespace ui

/*
 * Sets up the side column's list and routes every way of choosing a row to one `activate_`
 * callback, which is wrapped by `guarded` under the name "list row". The constructor sets the look
 * and connects mouse clicks to the callback. `setModel` connects the model's reset, insert and
 * remove signals to `followRowCount`, so the focus policy tracks whether there are rows.
 * `keyPressEvent` sends Return, Enter and Space on the current row to the same callback.
 */
#include "ui/editor/rail/rail_list.h"

#include <utility>

#include <QKeyEvent>
#include <QScrollBar>

#include "ui/kit/guarded.h"
#include "ui/kit/scroll_column.h"

namespace ui::editor::detail {

RailList::RailList(std::function<void(int row)> activate, QWidget* parent)
    : QListView(parent), activate_(guarded(std::move(activate), "list row")) {
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  styleScrollBar(*verticalScrollBar());
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Adjust lays the rows out again whenever the view is resized, so wrapped rows take their
  // heights for the new width.
  setResizeMode(QListView::Adjust);
  viewport()->setAutoFillBackground(false);
  viewport()->setCursor(Qt::PointingHandCursor);
  connect(this, &QListView::clicked, this,
          [this](const QModelIndex& index) { activate_(index.row()); });
}

void RailList::setModel(QAbstractItemModel* model) {
  QListView::setModel(model);
  // A null model gets no connections, but the focus policy below still drops to NoFocus.
  if (model != nullptr) {
    const auto follow = [this] { followRowCount(); };
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
  }
  followRowCount();
}

void RailList::followRowCount() {
  // rowCount() here reads the top level, the only level a list has.
  const bool rows = model() != nullptr && model()->rowCount() > 0;
  setFocusPolicy(rows ? Qt::StrongFocus : Qt::NoFocus);
}

void RailList::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Only unmodified keys activate; Shift+Space and the like fall through to the base class.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
    activate_(currentIndex().row());
    // Returning keeps the base class from also acting on the same key.
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace ui::editor::detail

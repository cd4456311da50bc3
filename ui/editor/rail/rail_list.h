#pragma once

#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QListView>

namespace ui::editor::detail {

// A list model whose rows are a store's list as it was at the last reset(): Qt may read a
// row before the owner's next sync, and a row past the end of a list that shrank meanwhile
// reads as nothing.
template <typename Row>
class StoreRowsModel : public QAbstractListModel {
 public:
  using Rows = std::function<const std::vector<Row>&()>;

  StoreRowsModel(Rows rows, QObject* parent) : QAbstractListModel(parent), rows_(std::move(rows)) {}

  void reset() {
    beginResetModel();
    count_ = static_cast<int>(rows_().size());
    endResetModel();
  }
  int count() const { return count_; }

  // The row's entry of the store's list now, or null.
  const Row* at(int row) const {
    const std::vector<Row>& rows = rows_();
    if (row < 0 || row >= count_ || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(row)];
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }

 private:
  Rows rows_;
  int count_ = 0;
};

// A list of the editor's side columns: frameless on the column's own fill, without a
// selection of its own (the owner keeps what is chosen), scrolled by the pixel. A click, or
// Return, Enter or Space on the current row, activates the row. Tab reaches it only while
// it has rows: an empty list is only room, and its ring would frame the whole column.
class RailList : public QListView {
 public:
  RailList(std::function<void(int row)> activate, QWidget* parent);

  void setModel(QAbstractItemModel* model) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void followRowCount();

  std::function<void(int row)> activate_;
};

}  // namespace ui::editor::detail

#pragma once

#include <vector>

#include <QWidget>

namespace ui::palette::detail {

// Lays its child tiles out in rows: as many columns as fit tiles at most 200 points wide,
// 10 points apart both ways, each tile 4:3. Its height follows its width.
class SourceGrid final : public QWidget {
 public:
  explicit SourceGrid(QWidget* parent = nullptr);

  // Appends `tile`, which the grid then owns.
  void addTile(QWidget* tile);
  const std::vector<QWidget*>& tiles() const { return tiles_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<QWidget*> tiles_;
};

}  // namespace ui::palette::detail

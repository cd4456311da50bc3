#pragma once

#include <QAbstractButton>

namespace ui::editor::detail {

enum class RibSide { left, right };

// The 28-pixel strip that stands for a side column while the window is too narrow for it:
// `panel` fill, a `rule` line on the edge that faces the centre, and the column's name
// turned sideways (reading upwards on the left strip, downwards on the right one). A click
// anywhere on it opens or closes the column's drawer. The accessible name is the label.
class DrawerRib : public QAbstractButton {
 public:
  static constexpr int kWidth = 28;

  DrawerRib(const QString& label, RibSide side, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  RibSide side() const { return side_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RibSide side_;
};

}  // namespace ui::editor::detail

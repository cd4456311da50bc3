#pragma once

#include <QAbstractButton>

namespace ui {
class ProgressSpinner;
}

namespace ui::editor::detail {

enum class RibSide { left, right };

// The 28-pixel strip that stands for a side column while the window is too narrow for it:
// `panel` fill, a `rule` line on the edge that faces the centre, and the column's name
// turned sideways (reading upwards on the left strip, downwards on the right one). A click
// anywhere on it opens or closes the column's drawer. The accessible name is the label.
//
// While the column works out of view, the rib says so: a note after the label (also its
// accessible description) and a turning spinner at its top; once the work brought something
// new, a mark in the accent colour stands there instead until the column is shown.
class DrawerRib : public QAbstractButton {
 public:
  static constexpr int kWidth = 28;

  DrawerRib(const QString& label, RibSide side, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // An empty note shows none.
  void setNote(const QString& note);
  void setBusy(bool busy);
  void setMarked(bool marked);
  RibSide side() const { return side_; }
  bool busy() const;
  bool marked() const { return marked_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RibSide side_;
  QString note_;
  bool marked_ = false;
  ProgressSpinner* spinner_;
};

}  // namespace ui::editor::detail

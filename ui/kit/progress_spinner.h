#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace ui {

// An indeterminate circular progress indicator (`side` × `side` px, an arc `stroke` px wide
// in the primary colour turning around the circle). It animates only while it is shown, so
// a hidden spinner costs nothing.
class ProgressSpinner : public QWidget {
 public:
  explicit ProgressSpinner(QWidget* parent = nullptr, int side = 36, qreal stroke = 4);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  bool animating() const { return turn_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int side_;
  qreal stroke_;
  // One cycle of the arc's growth and shrinking, 0 to 1. A child of the spinner, so the
  // widget's tree shows it (a still picture catches it mid-turn).
  QVariantAnimation turn_;
};

}  // namespace ui

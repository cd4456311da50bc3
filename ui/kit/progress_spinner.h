#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace ui {

// An indeterminate circular progress indicator (36 × 36 px, a 4 px arc in the primary
// colour turning around the circle). It animates only while it is shown, so a hidden
// spinner costs nothing.
class ProgressSpinner : public QWidget {
 public:
  explicit ProgressSpinner(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  bool animating() const { return turn_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // One cycle of the arc's growth and shrinking, 0 to 1.
  QVariantAnimation turn_;
};

}  // namespace ui

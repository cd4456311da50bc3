#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

namespace ui {

// A row of segments of which exactly one is selected (no check mark), painted by the current
// theme: 12 px semi-bold labels, the selected segment on the primary colour, the others in
// the muted colour, a 1-pixel line around and between them. Controlled: a click on another
// segment calls `onChanged` with its index and shows it once the owner calls setSelected.
class SegmentedChoice : public QWidget {
 public:
  SegmentedChoice(QStringList labels, int selected, std::function<void(int)> onChanged,
                  QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  const QStringList& labels() const { return labels_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The segment under a point of the widget, or -1.
  int segmentAt(const QPoint& position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont labelFont() const;
  qreal segmentWidth(int index) const;

  QStringList labels_;
  int selected_;
  std::function<void(int)> onChanged_;
  int hovered_ = -1;
  int pressed_ = -1;
};

}  // namespace ui

#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

#include "ui/kit/painted_items.h"

namespace ui {

// A row of segments of which exactly one is selected (no check mark), painted by the current
// theme: 12 px semi-bold labels, the selected segment on the primary colour, the others in
// the muted colour, a 1-pixel line around and between them. Controlled: a click on another
// segment calls `onChanged` with its index and shows it once the owner calls setSelected.
// Each segment is a stop of the Tab chain, as a row of buttons is; the arrow keys move
// between them too, and Space or Return chooses the one in focus. Assistive technology sees
// the segments as radio buttons named by their labels; the owner names the whole row.
class SegmentedChoice : public QWidget, public PaintedItems {
 public:
  SegmentedChoice(QStringList labels, int selected, std::function<void(int)> onChanged,
                  QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  const QStringList& labels() const { return labels_; }
  // What a press on the segment does: asks the owner for it unless it is selected already.
  void choose(int index);
  // The segment the keyboard is on while the row has focus.
  int focusedSegment() const { return focused_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The segment under a point of the widget, or -1.
  int segmentAt(const QPoint& position) const;

  QAccessible::Role listRole() const override { return QAccessible::Grouping; }
  QAccessible::Role itemRole() const override { return QAccessible::RadioButton; }
  bool itemsAreChoices() const override { return true; }
  int itemCount() const override { return static_cast<int>(labels_.size()); }
  QString itemName(int index) const override { return labels_[index]; }
  QRect itemRect(int index) const override;
  bool itemSelected(int index) const override { return index == selected_; }
  bool itemFocused(int index) const override { return index == focused_; }
  void pressItem(int index) override { choose(index); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QFont labelFont() const;
  // A segment's size, as a button of the theme's segmented style.
  QSizeF segmentSize(int index) const;
  qreal segmentWidth(int index) const;
  QRectF segmentRect(int index) const;
  void moveFocus(int index);

  QStringList labels_;
  int selected_;
  std::function<void(int)> onChanged_;
  int hovered_ = -1;
  int pressed_ = -1;
  int focused_ = 0;
};

}  // namespace ui

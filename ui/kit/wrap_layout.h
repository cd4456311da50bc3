#pragma once

#include <QLayout>
#include <QList>

namespace ui {

// Lays its items out in rows from the start edge, each at its size hint, and starts a new
// row where the next item would not fit; each row's items are centred on the row's height.
// Its height depends on the width it is given.
class WrapLayout : public QLayout {
 public:
  // `spacing` between items of a row, `runSpacing` between rows; in pixels.
  WrapLayout(int spacing, int runSpacing, QWidget* parent = nullptr);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` when `apply`; gives the height they take.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  int runSpacing_;
};

}  // namespace ui

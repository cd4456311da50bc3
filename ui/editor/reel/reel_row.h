#pragma once

#include <QWidget>

class QPainter;

namespace ui::editor::detail {

// One row of the reel's body: as wide as the reel and of a fixed height, painted from the
// store. A failure while painting is logged, never let out into the event loop.
class ReelRow : public QWidget {
 public:
  ReelRow(int height, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) final;
  virtual void paint(QPainter& painter) = 0;
};

}  // namespace ui::editor::detail

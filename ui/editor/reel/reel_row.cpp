/*
 * Base for the reel's fixed-height rows. paintEvent opens a QPainter and hands it to the
 * subclass's paint(), wrapped in guarded.
 */
#include "ui/editor/reel/reel_row.h"

#include <QPainter>

#include "ui/kit/guarded.h"

namespace ui::editor::detail {

ReelRow::ReelRow(int height, QWidget* parent) : QWidget(parent) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ReelRow::sizeHint() const { return {0, height()}; }

void ReelRow::paintEvent(QPaintEvent*) {
  guarded([this] {
    QPainter painter(this);
    paint(painter);
  }, "reel row")();
}

}  // namespace ui::editor::detail

/*
 * A QLabel that paints its own plain text on one line, cut with a trailing ellipsis, and asks for
 * no minimum width.
 */
#include "ui/kit/elided_label.h"

#include <QPainter>

namespace ui {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Width 0 lets layouts shrink it to nothing; QLabel's height keeps the line from collapsing.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const QRect area = contentsRect();
  // elidedText measures against the contents width, so text that fits is drawn whole.
  painter.drawText(area, static_cast<int>(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}  // namespace ui

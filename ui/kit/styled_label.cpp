#include "ui/kit/styled_label.h"

#include <QLabel>

#include "ui/kit/text_style.h"

namespace ui {

void applyTextStyle(QLabel& label, const TextStyle& style) {
  label.setFont(style.font());
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, style.color);
  label.setPalette(palette);
}

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  applyTextStyle(*label, style);
  return label;
}

}  // namespace ui

/*
 * Gives labels a text style's font and window-text colour, read from a style function now and
 * again on each theme change, and builds plain-text labels styled that way.
 */
#include "ui/kit/styled_label.h"

#include <QLabel>

#include "ui/kit/appearance.h"
#include "ui/kit/text_style.h"

namespace ui {

// Only the member pointer is kept, so each call reads the theme installed at that time.
TextStyleOf typeScaleStyle(TypeScale::Style TypeScale::*step) {
  return [step] { return currentTheme().textStyle(currentTheme().typeScale.*step); };
}

void applyTextStyle(QLabel& label, const TextStyle& style) {
  label.setFont(style.font());
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, style.color);
  label.setPalette(palette);
}

void followTextStyle(QLabel& label, TextStyleOf style) {
  // The style is applied at once, and again by the theme-change hook.
  applyTextStyle(label, style());
  followThemeChanges(label, [&label, style = std::move(style)] { applyTextStyle(label, style()); });
}

QLabel* styledLabel(const QString& text, TextStyleOf style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // With Qt::PlainText, markup characters in the text show as written.
  label->setTextFormat(Qt::PlainText);
  followTextStyle(*label, std::move(style));
  return label;
}

}  // namespace ui

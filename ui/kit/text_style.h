#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QFont>
#include <QStringList>

namespace ui {

// A text style as the screens name it: families with fallbacks, size in logical pixels,
// weight, colour and spacing. `font()` gives the QFont to paint or lay out with.
struct TextStyle {
  QStringList families;
  qreal size = 14;
  int weight = 400;
  QColor color;
  qreal letterSpacing = 0;
  // Line height as a multiple of the size; unset means the font's own.
  std::optional<qreal> height;
  std::optional<QFont::Style> fontStyle;
  // Tabular (equal-width) figures. Qt 6.4 cannot switch font features, so styles that ask for
  // them use monospaced families, whose figures are tabular anyway.
  bool tabularFigures = false;

  QFont font() const;
};

// A text style asked for anew wherever the theme may have changed: it reads the installed
// theme each time.
using TextStyleOf = std::function<TextStyle()>;

}  // namespace ui

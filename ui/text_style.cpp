/*
 * Builds the QFont for a text style, adding the slant only when one is set.
 */
#include "ui/text_style.h"

#include "ui/tokens.h"

namespace ui {

QFont TextStyle::font() const {
  QFont result = fontOf(families, size, weight, letterSpacing);
  if (fontStyle) result.setStyle(*fontStyle);
  return result;
}

}  // namespace ui

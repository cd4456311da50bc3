/*
 * Turns a text style into a QFont, setting the italic or other font style only when the style
 * names one.
 */
#include "ui/kit/text_style.h"

#include "ui/kit/tokens.h"

namespace ui {

QFont TextStyle::font() const {
  QFont result = fontOf(families, size, weight, letterSpacing);
  if (fontStyle) result.setStyle(*fontStyle);
  return result;
}

}  // namespace ui

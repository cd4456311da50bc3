/*
 * Sets hover tracking, a hand cursor and Tab-only focus on a painted control.
 */
#include "ui/kit/pressable.h"

#include <QWidget>

namespace ui {

void makePressable(QWidget& control) {
  control.setAttribute(Qt::WA_Hover);
  control.setCursor(Qt::PointingHandCursor);
  control.setFocusPolicy(Qt::TabFocus);
}

}  // namespace ui

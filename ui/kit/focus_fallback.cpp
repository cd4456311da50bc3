#include "ui/kit/focus_fallback.h"

#include <QWidget>

namespace ui {

bool canTakeTabFocus(const QWidget& widget) {
  return (widget.focusPolicy() & Qt::TabFocus) != 0 && widget.isEnabled() &&
         widget.isVisible();
}

void focusControlOrOneBefore(QWidget& control) {
  QWidget* candidate = &control;
  // The chain is a ring: once round without a control, the focus stays where it is.
  while (!canTakeTabFocus(*candidate)) {
    candidate = candidate->previousInFocusChain();
    if (candidate == &control) return;
  }
  candidate->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui

#include "ui/kit/return_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace ui {

ReturnPressesButtons::ReturnPressesButtons(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

bool ReturnPressesButtons::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& press = static_cast<const QKeyEvent&>(*event);
  if (press.key() != Qt::Key_Return && press.key() != Qt::Key_Enter) return false;
  if ((press.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  // Only the focused button itself: a key its focused child passes up presses nothing.
  if (button == nullptr || button->window()->focusWidget() != button || !button->isEnabled()) {
    return false;
  }
  // Holding the key down presses once.
  if (!press.isAutoRepeat()) button->click();
  return true;
}

}  // namespace ui

/*
 * Covers the dialog's parent window with a child widget that rejects the dialog on any press, and
 * follows the window's size through an event filter installed on the window. While the dialog is
 * visible, activating the window hands activation back to the dialog. The cover deletes itself
 * once the dialog finishes or is destroyed.
 */
#include "ui/editor/outside_click_barrier.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>

namespace ui::editor::detail {

OutsideClickBarrier::OutsideClickBarrier(QDialog& dialog, QWidget& window)
    : QWidget(&window), dialog_(&dialog) {
  setGeometry(window.rect());
  window.installEventFilter(this);
  connect(&dialog, &QDialog::finished, this, &QObject::deleteLater);
  connect(&dialog, &QObject::destroyed, this, &QObject::deleteLater);
  raise();
  show();
}

void OutsideClickBarrier::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (dialog_) dialog_->reject();
}

bool OutsideClickBarrier::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  } else if (event->type() == QEvent::WindowActivate && dialog_ && dialog_->isVisible()) {
    dialog_->raise();
    dialog_->activateWindow();
  }
  return false;
}

}  // namespace ui::editor::detail

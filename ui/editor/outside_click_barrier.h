#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace ui::editor::detail {

// Stands in for modality over `window` while `dialog` is shown, so that a click outside the
// dialog can close it: Qt drops the clicks on a window that a modal dialog blocks before any
// widget sees them. An invisible cover over the whole window takes every click and rejects
// the dialog with it, and keeps the pointer away from what lies beneath; the window hands
// its activation back to the dialog, so keys reach only the dialog. It goes when the dialog
// does. Main thread only.
class OutsideClickBarrier final : public QWidget {
 public:
  OutsideClickBarrier(QDialog& dialog, QWidget& window);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QDialog> dialog_;
};

}  // namespace ui::editor::detail

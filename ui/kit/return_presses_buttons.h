#pragma once

#include <QObject>

namespace ui {

// Makes Return and Enter press the focused button of every window of the application, as
// Space does. The editor keeps Space as its play key wherever the focus is, so there Return
// is how a keyboard user presses a button. Installs itself on the application while it
// lives. Main thread only.
class ReturnPressesButtons final : public QObject {
 public:
  explicit ReturnPressesButtons(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ui

#pragma once

#include <QDialog>
#include <QPointer>

namespace services {
class AiKeyStore;
}

namespace ui::editor::detail {

class OutsideClickBarrier;

// The editor's one dialog: why AI assist needs the user's own key, the key panel on
// `keys`, and Done. Done, Escape, the window's close button and a click on the window
// outside it close it; what the panel saved stays saved. Shown with show(): it keeps the
// rest of the window out of reach itself. `keys` must outlive the panel's operations.
class KeyDialog : public QDialog {
 public:
  KeyDialog(services::AiKeyStore& keys, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<OutsideClickBarrier> barrier_;
};

}  // namespace ui::editor::detail

#pragma once

#include <QDialog>

namespace services {
class AiKeyStore;
}

namespace ui::editor::detail {

// The editor's one dialog: why AI assist needs the user's own key, the key panel on
// `keys`, and Done. Done, Escape and the window's close button close it; what the panel
// saved stays saved. `keys` must outlive the panel's operations.
class KeyDialog : public QDialog {
 public:
  KeyDialog(services::AiKeyStore& keys, QWidget* parent);
};

}  // namespace ui::editor::detail

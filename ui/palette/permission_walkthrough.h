#pragma once

#include <memory>

#include <QWidget>

class QLabel;

namespace core {
class RecorderStore;
}

namespace ui {
class ThemedButton;
}

namespace ui::palette::detail {

class PermissionRow;

// What the palette shows until screen capture is allowed: why it is asked, a row per
// permission, and the steps that follow (open the settings and relaunch, or check again
// once it is granted), with the store's error under them. Main thread only.
class PermissionWalkthrough final : public QWidget {
 public:
  explicit PermissionWalkthrough(std::shared_ptr<core::RecorderStore> store,
                                 QWidget* parent = nullptr);

  // Re-reads the permissions and the error.
  void sync();

  PermissionRow& screenRow() const { return *screenRow_; }
  PermissionRow& micRow() const { return *micRow_; }
  ThemedButton& openSettingsButton() const { return *openSettings_; }
  ThemedButton& quitReopenButton() const { return *quitReopen_; }
  ThemedButton& checkAgainButton() const { return *checkAgain_; }
  QLabel& errorText() const { return *error_; }

 private:
  void buildLayout();

  std::shared_ptr<core::RecorderStore> store_;
  PermissionRow* screenRow_{};
  PermissionRow* micRow_{};
  QWidget* screenSteps_{};  // shown while screen capture is not granted
  ThemedButton* openSettings_{};
  ThemedButton* quitReopen_{};
  QWidget* almostThere_{};  // shown once it is
  ThemedButton* checkAgain_{};
  QLabel* error_{};
};

}  // namespace ui::palette::detail

#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "host/app/status_item_state.h"
#include "host/contract/capture_services.h"

namespace host {

// The tray item: a record symbol named "Brevanta", red while recording, with a menu of
// two entries — "Record" / "Stop Recording" with its global key Super+Alt+R, which runs
// the toggle action, and "Show Brevanta", which runs the show action. It is shown whenever
// the desktop has a tray, also one that starts after the program; its state follows
// setRecording either way. Main thread only.
class StatusItemController final : public StatusItem {
 public:
  explicit StatusItemController(StatusItemActions actions);
  ~StatusItemController() override;

  void setRecording(bool recording) override;

  const QSystemTrayIcon& trayIcon() const { return tray_; }
  QAction& toggleEntry() { return *toggle_; }
  QAction& showEntry() { return *show_; }

 private:
  void apply(const StatusItemAppearance& appearance);

  StatusItemActions actions_;
  QMenu menu_;
  QAction* toggle_ = nullptr;  // owned by menu_
  QAction* show_ = nullptr;    // owned by menu_
  QSystemTrayIcon tray_;
};

}  // namespace host

#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "core/editor/storyboard_store.h"
#include "ui/handoff/drive_publish.h"
#include "ui/kit/store_binding.h"

class QLabel;

namespace ui {

// Opens the hand-off sheet for `store` over `opener`'s window: a window-modal dialog that is
// shown at once (no nested event loop) and deleted when the user closes it. The focus then
// returns to `opener`, or to the control before it while it cannot take it.
void showHandoffSheet(QWidget* opener, std::shared_ptr<core::StoryboardStore> store);

namespace handoff::detail {

class HandoffCard;

// The sheet: its title, the cut's length in whole seconds, four cards (a plain file, a share
// folder for the user's own cloud, a Drive link, and the relay, which has no action) and
// the store's error under them. While any export runs, the three action cards spin and take
// no clicks. An action goes on when the sheet is closed: the export's result is still
// revealed in the file manager, and a Drive link still copied to the clipboard and
// announced in the main window's snack bar. Follows the store; keeps no state.
class HandoffSheet final : public QDialog {
 public:
  // `newUpload` makes the Drive upload, anew for every publish.
  HandoffSheet(std::shared_ptr<core::StoryboardStore> store,
               std::function<DriveUpload()> newUpload, QWidget* parent);

  HandoffCard& plainFileCard() const { return *plainFile_; }
  HandoffCard& yourCloudCard() const { return *yourCloud_; }
  HandoffCard& driveCard() const { return *drive_; }
  HandoffCard& relayCard() const { return *relay_; }
  QLabel& subtitle() const { return *subtitle_; }
  QLabel& error() const { return *error_; }

 private:
  void buildLayout();
  void sync();
  void exportFile();
  void exportShareFolder();
  void publishToDrive();

  std::shared_ptr<core::StoryboardStore> store_;
  std::function<DriveUpload()> newUpload_;
  QLabel* subtitle_{};
  HandoffCard* plainFile_{};
  HandoffCard* yourCloud_{};
  HandoffCard* drive_{};
  HandoffCard* relay_{};
  QWidget* errorBox_{};
  QLabel* error_{};
  StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace handoff::detail
}  // namespace ui

#include <memory>
#include <vector>

#include <QCoreApplication>

#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "core/user_message.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/support/run_task.h"
#include "ui/handoff/drive_publish.h"
#include "ui/handoff/handoff_sheet.h"
#include "ui/handoff/handoff_card.h"

namespace {

// A take of 83.5 s on disk and a store on it; the host leaves its exports waiting.
struct HandoffTake {
  QTemporaryDir folder;
  screenshots::ScriptedHost host;

  std::shared_ptr<core::StoryboardStore> open() {
    const std::string sidecar = folder.path().toStdString() + "/Take.quorvane.json";
    core::SidecarEditor::write(sidecar, testing_support::takeOf({{0, 41'000}, {50'000, 92'500}}));
    auto store = core::StoryboardStore::create(
        host.capture(), sidecar, std::make_shared<core::MethodChannelPlayer>(host.applicationEnd()));
    testing_support::runTask(store->load());
    return store;
  }
};

// The sheet shown, after `act` on it has had its effect.
template <typename Act>
std::unique_ptr<QWidget> sheetAfter(std::shared_ptr<core::StoryboardStore> store, Act act) {
  auto dialog = std::make_unique<ui::handoff::detail::HandoffSheet>(
      std::move(store), ui::handoff::newDriveUpload, nullptr);
  dialog->show();
  act(*dialog);
  testing_support::drainEvents();
  return dialog;
}

const screenshots::ShotRegistration kHandoff("handoff", [](const ui::AppLocalizations&) {
  static HandoffTake take;
  std::vector<screenshots::Shot> shots;
  shots.push_back({"handoff", sheetAfter(take.open(), [](auto&) {}), QSize()});

  // A failed export, then one under way (the host leaves it waiting).
  auto failing = take.open();
  shots.push_back({"handoff-error", sheetAfter(failing, [&failing](auto& dialog) {
                     // The export the last round's picture left waiting is not this one.
                     take.host.captureHost().pending().clear();
                     dialog.yourCloudCard().click();
                     take.host.captureHost().expectCall("export")->result.error(
                         "EXPORT", "No space left on device");
                     // The answer crosses the channel in a later turn of the event loop.
                     testing_support::processEventsUntil(
                         [&failing] { return !failing->exporting(); });
                   }), QSize()});
  shots.push_back({"handoff-exporting", sheetAfter(take.open(), [](auto& dialog) {
                     dialog.plainFileCard().click();
                   }), QSize()});
  return shots;
});

}  // namespace

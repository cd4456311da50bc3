#include <memory>
#include <string>
#include <vector>

#include "base/async.h"
#include "core/library/library_store.h"
#include "core/recorder/recorder_store.h"
#include "core/startup.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/library/library_screen.h"

namespace ui {
namespace {

// Parts that a stop kept for lack of room are joined now if there is room, and their takes
// join the list.
QCoro::Task<void> listRecoveredTakes(std::shared_ptr<core::RecorderStore> recorder,
                                     std::shared_ptr<core::LibraryStore> library) {
  const std::vector<std::string> made = co_await recorder->recoverLeftoverTakes();
  if (!made.empty()) co_await library->scan();
}

}  // namespace

void Navigation::openLibrary() {
  resizeFor(app_.capture(), Surface::library);
  auto store = std::make_shared<core::LibraryStore>(app_.recorder()->recordingsDir());
  LibraryActions actions{
      .open =
          [this, store](const core::LibraryEntry& entry) {
            // Back from the editor, the list shows the take's new title and exports.
            base::spawn(openStoryboard(entry.sidecarPath, Surface::library, [store] { base::spawn(store->scan(), "scan library"); }),
                        "open the take");
          },
      .leave = [this] { navigator_.pop(); },
  };
  navigator_.push(new LibraryScreen(store, app_.capture(), std::move(actions)),
                  [capture = app_.capture()] { resizeFor(capture, Surface::palette); });
  base::spawn(listRecoveredTakes(app_.recorder(), store), "recover on opening the library");
}

}  // namespace ui

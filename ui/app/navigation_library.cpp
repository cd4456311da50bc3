#include <memory>

#include "core/library/library_store.h"
#include "core/startup.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/library/library_screen.h"

namespace ui {

void Navigation::openLibrary() {
  resizeFor(app_.capture(), Surface::library);
  auto store = std::make_shared<core::LibraryStore>(app_.recorder()->recordingsDir());
  LibraryActions actions{
      .open =
          [this, store](const core::LibraryEntry& entry) {
            // Back from the editor, the list shows the take's new title and exports.
            openStoryboard(entry.sidecarPath, Surface::library, [store] { store->scan(); });
          },
      .leave = [this] { navigator_.pop(); },
  };
  navigator_.push(new LibraryScreen(store, app_.capture(), std::move(actions)),
                  [capture = app_.capture()] { resizeFor(capture, Surface::palette); });
}

}  // namespace ui

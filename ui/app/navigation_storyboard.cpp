#include <memory>
#include <utility>

#include "core/startup.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/editor/storyboard_screen.h"
#include "ui/l10n/app_localizations.h"

namespace ui {

void Navigation::openStoryboard(std::string sidecarPath, Surface returnTo,
                                std::function<void()> onReturn) {
  std::shared_ptr<core::StoryboardStore> store = app_.openEditor(std::move(sidecarPath));
  store->load();
  resizeFor(app_.capture(), Surface::storyboard);
  editor::detail::BackTarget back{
      returnTo == Surface::library ? l10n().libraryTitle() : l10n().appTitle(),
      [this] { navigator_.pop(); }};
  auto* screen = new StoryboardScreen(std::move(store), app_.views(), app_.keyStore(),
                                      std::move(back));
  navigator_.push(screen, [capture = app_.capture(), returnTo, onReturn = std::move(onReturn)] {
    resizeFor(capture, returnTo);
    if (onReturn) onReturn();
  });
}

}  // namespace ui

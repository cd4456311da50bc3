#include <memory>

#include "core/startup.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/settings/settings_screen.h"

namespace ui {

void Navigation::openSettings() {
  resizeFor(app_.capture(), Surface::settings);
  auto newAuth = [&app = app_] { return app.newGoogleAuth(); };
  auto* screen = new SettingsScreen(app_.prefs(), app_.capture(), std::move(newAuth),
                                    [this] { navigator_.pop(); });
  navigator_.push(screen, [capture = app_.capture()] { resizeFor(capture, Surface::palette); });
}

}  // namespace ui

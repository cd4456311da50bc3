// Until the storyboard screen is built, its opening does nothing.
#include "base/log.h"
#include "ui/app/navigation.h"

namespace ui {

void Navigation::openStoryboard(std::string, Surface, std::function<void()>) {
  base::debugLog("the storyboard screen is not built yet");
}

}  // namespace ui

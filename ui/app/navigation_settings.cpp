// Until the settings screen is built, its opening does nothing.
#include "base/log.h"
#include "ui/app/navigation.h"

namespace ui {

void Navigation::openSettings() {
  base::debugLog("the settings screen is not built yet");
}

}  // namespace ui

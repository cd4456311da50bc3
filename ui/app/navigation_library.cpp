// Until the library screen is built, its opening does nothing.
#include "base/log.h"
#include "ui/app/navigation.h"

namespace ui {

void Navigation::openLibrary() {
  base::debugLog("the library screen is not built yet");
}

}  // namespace ui

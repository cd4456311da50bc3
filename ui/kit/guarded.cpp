#include "ui/kit/guarded.h"

#include <string>

#include "base/errors.h"
#include "base/log.h"

namespace ui {

void logCurrentFailure(std::string_view what) noexcept {
  try {
    std::string line(what.empty() ? "interface callback" : what);
    base::debugLog(line + " failed: " + base::describeCurrentFailure());
  } catch (...) {
    // Logging itself failed (out of memory); there is nothing left to tell.
  }
}

}  // namespace ui

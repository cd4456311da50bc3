#pragma once

#include <string>

namespace core {

// Opens `path` in the desktop's default application for it (a preview in the default
// video player) through xdg-open, without waiting for it. The path is passed as one
// argument, never through a shell. A failure to start is only logged, as the user sees
// that nothing opened. Main thread only.
void openWithDefaultApplication(const std::string& path);

}  // namespace core

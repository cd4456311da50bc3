#pragma once

#include <string>

namespace base {

// Opens `target`, a path or a URL, in the desktop's default application for it (a preview
// in the video player, a sign-in page in the browser) through xdg-open, without waiting.
// The target is passed as one argument, never through a shell. A failure to start is only
// logged, as the user sees that nothing opened. Main thread only.
void openWithDefaultApplication(const std::string& target);

}  // namespace base

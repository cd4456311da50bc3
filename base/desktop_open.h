#pragma once

#include <string>

namespace base {

// Opens `target`, a path or a URL, in the desktop's default application for it (a preview
// in the video player, a sign-in page in the browser) through xdg-open, without waiting.
// The target is passed as one argument, never through a shell. A failure to start is only
// logged, as the user sees that nothing opened. Main thread only.
void openWithDefaultApplication(const std::string& target);

// Shows the file or folder at `path` selected in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems on the session bus), without waiting. Where no
// file manager answers, or there is no session bus, the folder that holds it is opened
// with openWithDefaultApplication instead. Main thread only.
void revealInFileManager(const std::string& path);

}  // namespace base

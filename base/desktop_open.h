#pragma once

#include <string>

#include <qcoro/qcorotask.h>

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

// The same, waiting for the outcome: true when the file manager took the path or xdg-open
// opened its folder; false when neither did, so the caller can say where the file is.
// Never fails. Main thread only.
QCoro::Task<bool> revealInFileManagerAndWait(std::string path);

// Opens `target` as openWithDefaultApplication does, waiting for xdg-open to end: true when
// it ended with status 0, which it gives once an application for the target has been found
// and started. Never fails: false when xdg-open could not be started, crashed or ended with
// another status. Main thread only.
QCoro::Task<bool> openWithDefaultApplicationAndWait(std::string target);

}  // namespace base

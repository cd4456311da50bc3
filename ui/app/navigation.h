#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "ui/app/surface.h"

namespace core {
class AppCore;
}

namespace ui {

class Navigator;

// The openings of the screens over the palette, each with its window size on the way in
// and on the way back. Each sends its resize before it pushes its page, without waiting.
// Main thread only.
class Navigation {
 public:
  // Both must outlive the navigation.
  Navigation(core::AppCore& app, Navigator& navigator);

  // The palette's library button: the library at its size, back to the palette's.
  void openLibrary();
  // The palette's settings button: the settings at their size, back to the palette's.
  void openSettings();
  // The editor on the take whose project file is `sidecarPath`, at its size. The take is
  // read first, off the main thread: when that fails, the page it was asked from shows why
  // in the snack bar and nothing else happens (no resize, no page). Nothing opens either
  // when another opening is still reading its take, or when the page it was asked from has
  // been left meanwhile. When the editor's page is removed, the window takes the size of
  // `returnTo` and `onReturn` runs.
  QCoro::Task<void> openStoryboard(std::string sidecarPath, Surface returnTo,
                                   std::function<void()> onReturn = {});

 private:
  core::AppCore& app_;
  Navigator& navigator_;
  bool opening_ = false;  // an editor's take is being read
  // Expires with the navigation; an opening that finds it expired ends without effect.
  const std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace ui

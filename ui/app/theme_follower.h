#pragma once

#include <QDBusConnection>

#include "ui/kit/desktop_colour_scheme.h"

class QWidget;

namespace ui {

// Keeps the interface in the desktop's light or dark while the program runs: the preference
// the desktop publishes where it states one, else what the platform's palette suggests. The
// first answer of the desktop applies at once; a later change fades from the old look to the
// new one over `root`'s window and the dialogs over it. `root` must outlive this. Main thread
// only.
class ThemeFollower {
 public:
  ThemeFollower(QWidget& root, QDBusConnection bus);

 private:
  void follow();

  QWidget& root_;
  DesktopColourScheme desktop_;
  bool answered_ = false;
};

}  // namespace ui

#pragma once

#include <map>
#include <memory>

#include <QImage>
#include <QObject>

class QScreen;

namespace host {

class BackdropWindow;

// The backdrop of a clean desktop: one frameless window per screen, kept below every other
// window, that paints a picture over the whole screen and so hides the wallpaper and the
// desktop's icons. While shown it follows screens as they come, go and change size. Main
// thread only.
class BackdropWindows {
 public:
  BackdropWindows();
  ~BackdropWindows();

  // Covers every screen with `picture`, stretched; a null picture shows the plain backdrop
  // colour. When already shown, the windows stay and paint the new picture.
  void show(QImage picture);
  // Takes every window off the screen; nothing happens when none is shown.
  void hide();

  bool shown() const { return screenWatch_ != nullptr; }

 private:
  void cover(QScreen* screen);
  void uncover(QScreen* screen);

  QImage picture_;
  std::map<QScreen*, std::unique_ptr<BackdropWindow>> windows_;
  // Receives the screen signals while shown; destroying it disconnects them all.
  std::unique_ptr<QObject> screenWatch_;
};

}  // namespace host

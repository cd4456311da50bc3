#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QWidget;

namespace core {
class CaptureChannel;
}

namespace ui::palette::detail {

// Lets the main window take the height that the palette's body needs at the window's width
// where the palette's own size is not enough (longer texts, larger desktop fonts, the saved
// card with an error): after every change of the body's layout and of the page's size it
// asks the host ("setWindow") for the missing height, keeping the window's width and the
// palette's minimum size. It never asks for less, so a window the user made taller stays
// so; a return to the palette starts from the palette's own size, and a window wider than
// the palette's is left as it is. Where the screen is too
// short the host keeps the window on it and the column scrolls. Main thread only.
class WindowFit final : public QObject {
 public:
  // `page` holds the bodies, each made by scrollingColumn, with margins around them;
  // `shownBody` gives the one shown now (nullptr for none). `page` must outlive the fit.
  WindowFit(QWidget& page, std::function<QWidget*()> shownBody,
            std::shared_ptr<core::CaptureChannel> capture);

  // Follows the layout of `body`'s column; once per body.
  void follow(QWidget& body);
  // Checks the fit when the event loop next turns; calls in one turn check once.
  void schedule();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit();

  QWidget& page_;
  std::function<QWidget*()> shownBody_;
  std::shared_ptr<core::CaptureChannel> capture_;
  bool scheduled_ = false;
  // The last request, not repeated while the window keeps the height it was made from
  // (a screen too short for it).
  int askedFromHeight_ = -1;
  int askedHeight_ = -1;
};

}  // namespace ui::palette::detail

#include "ui/palette/window_fit.h"

#include <utility>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ui/app/surface.h"
#include "ui/kit/scroll_column.h"

namespace ui::palette::detail {

WindowFit::WindowFit(QWidget& page, std::function<QWidget*()> shownBody,
                     std::shared_ptr<core::CaptureChannel> capture)
    : QObject(&page), page_(page), shownBody_(std::move(shownBody)), capture_(std::move(capture)) {
  page_.installEventFilter(this);
}

void WindowFit::follow(QWidget& body) {
  if (QWidget* content = scrollingContent(body)) content->installEventFilter(this);
}

void WindowFit::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] { fit(); });
}

bool WindowFit::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
      schedule();
      break;
    default:
      break;
  }
  return false;
}

void WindowFit::fit() {
  scheduled_ = false;
  QWidget* body = shownBody_();
  if (body == nullptr || !page_.isVisible()) return;
  const int missing = unscrolledHeight(*body) - body->height();
  if (missing <= 0) return;
  const QWidget& window = *page_.window();
  SurfaceSize size = surfaceSize(Surface::palette);
  // Wider than the palette, the window still has the size of the page left (the editor's,
  // the library's) until the host has applied the palette's: what the column lacks there
  // is no measure of what the palette needs, and a wider palette needs no more height.
  if (window.width() > size.width) return;
  const int height = window.height() + missing;
  if (window.height() == askedFromHeight_ && height == askedHeight_) return;
  askedFromHeight_ = window.height();
  askedHeight_ = height;
  size.width = window.width();
  size.height = height;
  resizeTo(capture_, size);
}

}  // namespace ui::palette::detail

/*
 * Implements the camera bubble. On the first show, CameraOverlay opens a camera source from its
 * factory, builds a frameless window at the stored frame, and feeds the source into the window's
 * video sink. Each new video frame replaces the window's picture and repaints it, clipped to the
 * sprocket outline and scaled to cover the window. Drags and size menu choices move or resize the
 * window, and the frame is saved through the shared store.
 */
#include "host/overlays/camera_overlay.h"

#include <array>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include "host/contract/capture_messages.h"
#include "host/desktop/window_wishes.h"
#include "host/overlays/sprocket_shape.h"

namespace host {
namespace {

struct BubbleSize {
  std::string_view title;
  int side;  // points
};
// The size menu's entries in menu order, with their sides in points.
constexpr std::array<BubbleSize, 3> kBubbleSizes{{{messages::kBubbleSizeSmall, 160},
                                                  {messages::kBubbleSizeMedium, 220},
                                                  {messages::kBubbleSizeLarge, 300}}};

// The picture scaled to cover `area` (cropping what sticks out), centred on it.
QRectF coverRect(const QSizeF& picture, const QRectF& area) {
  // Example: a 640 × 480 picture over a 220 × 220 area scales to about 293 × 220, then is centred,
  // so about 37 points spill past each side.
  QSizeF scaled = picture.scaled(area.size(), Qt::KeepAspectRatioByExpanding);
  QRectF target(QPointF(), scaled);
  target.moveCenter(area.center());
  return target;
}

}  // namespace

// The bubble's window: paints the latest camera frame inside the film-frame outline, and
// is itself shaped to that outline so no compositor is needed for the holes and corners.
class CameraBubbleWindow final : public QWidget {
 public:
  CameraBubbleWindow(const QRect& frame, CameraFrameStore& frames)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus),
        frames_(frames) {
    // Shown without activation, so showing the bubble leaves the active window as it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(frame);
    showOnAllDesktops(*this);
    // With this window as the connection's context, frames stop reaching the handler once the
    // window is destroyed.
    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, this,
                     [this](const QVideoFrame& frame) {
                       picture_ = frame.toImage();
                       update();
                     });
  }

  QVideoSink& sink() { return sink_; }

  std::unique_ptr<QMenu> sizeMenu() {
    auto menu = std::make_unique<QMenu>();
    for (const BubbleSize& size : kBubbleSizes) {
      QAction* item = menu->addAction(QString::fromUtf8(size.title.data(), qsizetype(size.title.size())));
      item->setData(size.side);
      QObject::connect(item, &QAction::triggered, this,
                       [this, side = size.side] { applySize(side); });
    }
    return menu;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(sprocketPath(QSizeF(size())));
    // Until the first frame arrives, the outline is filled black.
    if (picture_.isNull()) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    painter.drawImage(coverRect(QSizeF(picture_.size()), QRectF(rect())), picture_);
  }

  // The mask is recomputed on every resize, so the window's clickable shape follows the outline at
  // each size.
  void resizeEvent(QResizeEvent*) override { setMask(sprocketMask(size())); }

  void moveEvent(QMoveEvent*) override {
    // Moves are saved only while the window is visible, each against the screens as they are at
    // that moment.
    if (isVisible()) frames_.save(geometry(), BubbleScreens::current());
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      // The offset from the window's corner to the pointer keeps the grabbed point under the
      // pointer while dragging.
      dragOffset_ = event->globalPosition().toPoint() - pos();
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    // A move counts as a drag only after a left press on the bubble and only while the left button
    // is still held.
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
      move(event->globalPosition().toPoint() - *dragOffset_);
    }
  }

  void mouseReleaseEvent(QMouseEvent*) override { dragOffset_.reset(); }

  void contextMenuEvent(QContextMenuEvent* event) override {
    const std::unique_ptr<QMenu> menu = sizeMenu();
    // exec blocks until the menu closes, so the menu can be owned locally and destroyed right
    // afterwards.
    menu->exec(event->globalPos());
  }

 private:
  // The bubble grows or shrinks up and to the right: its bottom left corner stays.
  void applySize(int side) {
    const QRect current = geometry();
    // Example: at y 656 with height 220, choosing 300 moves the top to 576, so the bottom edge
    // stays at 876.
    const QRect resized(current.x(), current.y() + current.height() - side, side, side);
    setGeometry(resized);
    frames_.save(resized, BubbleScreens::current());
  }

  CameraFrameStore& frames_;
  QVideoSink sink_;
  QImage picture_;
  std::optional<QPoint> dragOffset_;  // from the window's corner to the pointer
};

CameraOverlay::CameraOverlay(CameraSourceFactory openSource,
                             std::unique_ptr<CameraFrameStore> frames)
    : openSource_(std::move(openSource)), frames_(std::move(frames)) {}

CameraOverlay::~CameraOverlay() = default;

void CameraOverlay::show() {
  // If the factory throws, window_ and source_ stay unset, so the next show tries to build again.
  if (!window_) build();
  source_->start();
  window_->show();
  window_->raise();
}

void CameraOverlay::hide() {
  if (!window_) return;
  window_->hide();
  source_->stop();
}

QWidget* CameraOverlay::window() const { return window_.get(); }

std::unique_ptr<QMenu> CameraOverlay::sizeMenu() const {
  return window_ ? window_->sizeMenu() : nullptr;
}

void CameraOverlay::build() {
  std::unique_ptr<CameraSource> source = openSource_();
  auto window = std::make_unique<CameraBubbleWindow>(frames_->load(BubbleScreens::current()),
                                                     *frames_);
  source->attach(window->sink());
  window_ = std::move(window);
  source_ = std::move(source);
}

}  // namespace host

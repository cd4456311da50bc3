/*
 * Paints the shared player's latest picture, scaled to fit and centred. It tells the player when
 * it attaches, detaches or is resized, so that the player can size its rendering to the largest
 * view.
 */
#include "host/player/player_view.h"

#include <QPainter>

#include "host/player/shared_player.h"

namespace host {

PlayerView::PlayerView(SharedPlayer* player, QWidget* parent) : QWidget(parent), player_(player) {
  // Every pixel is painted, black where the picture does not reach.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (player_) player_->attach(this);
}

PlayerView::~PlayerView() {
  if (player_) player_->detach(this);
}

// A 400×300 view at ratio 2 asks for 800×600.
QSize PlayerView::pixelSize() const { return size() * devicePixelRatioF(); }

void PlayerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!player_ || player_->picture().isNull()) return;
  const QImage& picture = player_->picture();
  // A 1920×1080 picture in a 400×400 view becomes 400×225, centred, with a black band of about 88
  // pixels above and below.
  QRect target(QPoint(), picture.size().scaled(size(), Qt::KeepAspectRatio));
  target.moveCenter(rect().center());
  painter.drawImage(target, picture);
}

void PlayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (player_) player_->viewResized();
}

QWidget* PlayerViewFactory::operator()(QWidget* parent) const {
  return new PlayerView(player_(), parent);
}

}  // namespace host

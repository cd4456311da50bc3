#pragma once

#include <functional>
#include <utility>

#include <QPointer>
#include <QSize>
#include <QWidget>

class QPaintEvent;
class QResizeEvent;

namespace host {

class SharedPlayer;

// Shows the shared player's picture, the whole of it fitted into the view (letterboxed or
// pillarboxed) on black; all black while the player shows nothing. Any number of views
// may show the one player; destroying a view leaves the player as it is. Main thread only.
class PlayerView : public QWidget {
 public:
  // `player` may be null (no player could be started) or go away first: the view is black.
  PlayerView(SharedPlayer* player, QWidget* parent);
  ~PlayerView() override;

  // The view's size in device pixels.
  QSize pixelSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<SharedPlayer> player_;
};

// Makes the views of the platform view type "brevanta/player-view"; creation arguments
// are not used.
class PlayerViewFactory {
 public:
  // `player` gives the player each new view shows (null for none).
  explicit PlayerViewFactory(std::function<SharedPlayer*()> player) : player_(std::move(player)) {}
  QWidget* operator()(QWidget* parent) const;

 private:
  std::function<SharedPlayer*()> player_;
};

}  // namespace host

#pragma once

#include <QAbstractButton>

namespace ui::editor::detail {

// The round play and pause button of the transport, 38 across: an ink ring with the play
// sign, or the pause sign while playing; under the pointer the circle fills with ink and the
// sign turns paper. Its owner connects `clicked`. Its accessible name says what a press does.
class PlayCircle final : public QAbstractButton {
 public:
  explicit PlayCircle(QWidget* parent = nullptr);

  void setPlaying(bool playing);
  bool playing() const { return playing_; }
  bool hovered() const { return underMouse(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void nameAction();

  bool playing_ = false;
};

}  // namespace ui::editor::detail

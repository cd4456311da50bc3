#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ui/editor/preview/preview_framing.h"

namespace core {
class StoryboardStore;
}

namespace engine {
class PlatformViewRegistry;
}

namespace ui::editor::detail {

// The preview's 16:9 picture, framed by the take's look: while the store has a player
// loaded, the host's player view; otherwise a still frame of the cut at the playhead.
//
// Still frames follow the playhead in steps of 500 ms of the cut: within one step the frame
// shown stays until a newer answer replaces it; in another step the picture starts blank,
// and answers for the older step are dropped, as are answers to superseded requests and
// answers that come after a player was loaded. A failed or empty answer leaves the blank
// box. Main thread only; the store must be loaded.
class PreviewPicture final : public QWidget {
 public:
  PreviewPicture(std::shared_ptr<core::StoryboardStore> store,
                 engine::PlatformViewRegistry& views, QWidget* parent);

  // Re-reads the store: the look, the player and the playhead. The owner calls it from its
  // own sync.
  void sync();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What a still frame shows: the 500 ms step of the playhead, and the media and 500 ms step
  // of the source there (empty for an empty cut). Asking again for the same key would give
  // the same answer.
  struct FrameKey {
    std::int64_t stepMs = 0;
    std::string mediaPath;
    std::int64_t sourceStepMs = 0;
    bool operator==(const FrameKey&) const = default;
  };

  void showPlayer();
  void showStill();
  FrameKey frameKey() const;
  void requestFrame(FrameKey key);
  void placePlayerView();
  // The box inside the border, and the picture inside the ground's padding.
  QRectF boxRect() const;
  QRectF pictureRect() const;

  const std::shared_ptr<core::StoryboardStore> store_;
  engine::PlatformViewRegistry& views_;
  PreviewFraming framing_;

  // The still frame: what was last asked for and what is shown. Each request bumps the
  // generation; only an answer of the current generation is shown.
  std::optional<FrameKey> requested_;
  std::optional<std::int64_t> shownStepMs_;
  QImage frame_;
  std::uint64_t generation_ = 0;

  // Made on the first load of a player; the mask rounds its corners over the ground.
  QPointer<QWidget> playerView_;
  QWidget* cornerMask_{};
};

}  // namespace ui::editor::detail

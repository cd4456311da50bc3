#pragma once

#include <memory>

#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/kit/store_binding.h"

namespace engine {
class PlatformViewRegistry;
}

namespace ui::editor::detail {

class PlayCircle;
class PreviewPicture;
class TransportTime;
class UnderlineAction;

// The upper part of the editor's centre column: the preview panel — the cut at the playhead,
// framed as the export will frame it, over a caption with the segment and the time — and
// under it the transport row: play and pause, the time of the playhead and of the cut, and
// the actions that lift the selected segment out and cut at the playhead.
//
// The panel takes the width it is given and as much height as the transport row leaves;
// the picture keeps 16:9 within it. Every control calls one store operation; the widget
// follows the store through its own binding and holds view state only. The store must be
// loaded; `views` (the host's, for the player's picture) must outlive the widget. Main
// thread only.
class PreviewAndTransport final : public QWidget {
 public:
  PreviewAndTransport(std::shared_ptr<core::StoryboardStore> store,
                      engine::PlatformViewRegistry& views, QWidget* parent);

  // The caption under the picture, as shown (for tests).
  QString caption() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout(engine::PlatformViewRegistry& views);
  void sync();
  void placeChildren();
  int captionRowHeight() const;

  const std::shared_ptr<core::StoryboardStore> store_;

  PreviewPicture* picture_{};
  QWidget* caption_{};
  QWidget* autoZoomHint_{};
  QWidget* transport_{};
  PlayCircle* play_{};
  TransportTime* time_{};
  UnderlineAction* lift_{};
  UnderlineAction* cut_{};
  // The panel's frame, in this widget's coordinates (the transport row lies below it).
  QRect panel_;

  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail

#pragma once

#include <memory>

#include <QAbstractButton>
#include <QPixmap>

#include "core/channels/capture_channel.h"

namespace core {
class RecorderStore;
}

namespace ui::palette::detail {

// One source in the picker: its thumbnail in a box with 8-point corners over its label.
// The thumbnail is asked for when the tile is first painted, so only tiles in view ask.
class PickerTile final : public QAbstractButton {
 public:
  PickerTile(std::shared_ptr<core::RecorderStore> store, core::CaptureSource source,
             QWidget* parent = nullptr);

  const core::CaptureSource& source() const { return source_; }
  // True once the thumbnail was asked for; null until it came (or when it failed).
  bool thumbnailRequested() const { return requested_; }
  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fetchThumbnail();

  std::shared_ptr<core::RecorderStore> store_;
  // The entry of the listing this tile stands for, selected as it is when clicked.
  const core::CaptureSource source_;
  bool requested_ = false;
  QPixmap picture_;
};

}  // namespace ui::palette::detail

/*
 * Turns optional PNG bytes into a pixmap, left null when the bytes are absent, empty or
 * undecodable.
 */
#include "ui/palette/source_thumbnail.h"

namespace ui::palette::detail {

QPixmap thumbnailPicture(const std::optional<engine::ByteBuffer>& png) {
  QPixmap picture;
  if (png && !png->empty()) {
    picture.loadFromData(png->data(), static_cast<uint>(png->size()), "PNG");
  }
  return picture;
}

}  // namespace ui::palette::detail

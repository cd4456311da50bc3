#pragma once

#include <optional>

#include <QPixmap>
#include <QRectF>

#include "engine/value.h"

class QPainter;

// Thumbnails of capture sources as the palette and the source picker show them.
namespace ui::palette::detail {

// The picture of a thumbnail's PNG bytes; a null pixmap for none or for bytes that do not
// decode.
QPixmap thumbnailPicture(const std::optional<engine::ByteBuffer>& png);

// `picture` covering `area` (scaled to fill it, the overflow cut off evenly), or, while
// there is none, the area in black at 12 % opacity.
void paintThumbnail(QPainter& painter, const QRectF& area, const QPixmap& picture);

}  // namespace ui::palette::detail

#pragma once

#include <optional>

#include <QPixmap>
#include <QRectF>

#include "engine/value.h"
#include "ui/kit/covering_picture.h"

// Thumbnails of capture sources as the palette and the source picker show them.
namespace ui::palette::detail {

// The picture of a thumbnail's PNG bytes; a null pixmap for none or for bytes that do not
// decode.
QPixmap thumbnailPicture(const std::optional<engine::ByteBuffer>& png);

}  // namespace ui::palette::detail

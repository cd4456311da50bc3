#pragma once

#include "engine/value.h"

class QImage;

namespace host {

// The PNG bytes of `image`. Throws CaptureError "Could not encode thumbnail." when the image
// is empty or the encoder yields nothing. Any thread.
engine::ByteBuffer encodePng(const QImage& image);

}  // namespace host

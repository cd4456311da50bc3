/*
 * Encodes a Qt image as PNG into an in-memory buffer and copies the bytes into an engine buffer.
 */
#include "host/media/thumbnail_png.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {

engine::ByteBuffer encodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // Any failing step, or an encoder that writes nothing, ends in the same CaptureError.
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
      bytes.isEmpty()) {
    throw CaptureError(std::string(messages::kCouldNotEncodeThumbnail));
  }
  return engine::ByteBuffer(bytes.begin(), bytes.end());
}

}  // namespace host

#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "engine/value.h"

namespace testing_support {

// `image` encoded as PNG, as the host answers a thumbnail.
inline engine::ByteBuffer pngBytesOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return engine::ByteBuffer(bytes.begin(), bytes.end());
}

// A picture of `size` in one `colour`, encoded as PNG.
inline engine::ByteBuffer solidPng(QSize size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return pngBytesOf(image);
}

}  // namespace testing_support

#pragma once

#include <cstddef>

#include <QImage>
#include <QSize>

// Pictures in memory that FFmpeg's converters (and libmpv's software renderer, which uses
// them) fill or read. Their vector code works in whole steps: it writes up to a step past
// the last pixel of a row whose width is not a multiple of it, and reads past the end of a
// picture. FFmpeg's own frames leave room for both; memory of another kind must too.
namespace host::ff {

// Bytes after the last pixel of a picture that FFmpeg's converters may read.
inline constexpr std::size_t kReadPadding = 64;

// An image of `size` in QImage::Format_RGB32 whose memory is laid out as FFmpeg lays out
// its own frames: each row starts on a 64-byte boundary (what libmpv asks of its surfaces)
// with room up to the next, and the last is followed by padding, so that a converter may
// fill it whole. The memory is freed with the last image that shares it. Writing to an
// image that shares it with another copies it into plain memory first (Qt's detach), so
// hand a converter an image it alone holds. Null for an empty size or when the memory
// cannot be had, as QImage's own constructor. Any thread.
QImage paddedImage(QSize size);

}  // namespace host::ff

#pragma once

#include <cstdint>

#include <QSize>

#include "host/contract/capture_services.h"

// A frame of a recorded file, for the editor's reel and the library.
namespace host {

// How far from the asked time a frame may lie, either way, in milliseconds.
inline constexpr std::int64_t kThumbnailToleranceMs = 250;

// `upright` made at most `maxWidth` wide with its aspect kept (height rounded, at least 1);
// never enlarged; a `maxWidth` of 0 or less sets no limit.
QSize fileThumbnailSize(const QSize& upright, std::int64_t maxWidth);

// Stateless: every call runs wholly on its calling thread; any thread, several at once.
class MediaFileThumbnails final : public FileThumbnailService {
 public:
  // The frame on screen at `atMs` of the file's first video stream (one up to 250 ms
  // earlier serves, and saves decoding), turned upright by the stream's rotation, sized by
  // fileThumbnailSize, as PNG. Throws ff::Error when the file cannot be read or decoded,
  // CaptureError when it has no video or no frame within 250 ms of `atMs`.
  engine::ByteBuffer thumbnail(const FileThumbnailRequest& request) override;
};

}  // namespace host

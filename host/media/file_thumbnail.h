#pragma once

#include <cstdint>
#include <semaphore>

#include <QSize>

#include "host/contract/capture_services.h"

// A frame of a recorded file, for the editor's reel and the library.
namespace host {

// How far from the asked time a frame may lie, either way, in milliseconds.
inline constexpr std::int64_t kThumbnailToleranceMs = 250;

// `upright` made at most `maxWidth` wide with its aspect kept (height rounded, at least 1);
// never enlarged; a `maxWidth` of 0 or less sets no limit.
QSize fileThumbnailSize(const QSize& upright, std::int64_t maxWidth);

// Every call runs wholly on its calling thread; any thread, several at once. At most
// kDecodingAtOnce calls read and decode at a time, the others waiting their turn: each holds
// frames of the recording's full size, so an unbounded burst (a page of library cards on a
// machine with many cores) would cost memory in proportion to the cores.
class MediaFileThumbnails final : public FileThumbnailService {
 public:
  // The frame on screen at `atMs` of the file's first video stream (one up to 250 ms
  // earlier serves, and saves decoding), turned upright by the stream's rotation, sized by
  // fileThumbnailSize, as PNG. Throws ff::Error when the file cannot be read or decoded,
  // CaptureError when it has no video or no frame within 250 ms of `atMs`.
  engine::ByteBuffer thumbnail(const FileThumbnailRequest& request) override;

  static constexpr std::ptrdiff_t kDecodingAtOnce = 4;

 private:
  std::counting_semaphore<kDecodingAtOnce> turns_{kDecodingAtOnce};
};

}  // namespace host

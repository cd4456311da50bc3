#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/desktop/pixel_size.h"

struct AVFrame;

// One part file of a recording: H.264 video and, when the recording has sound, one AAC
// track (48 kHz stereo), written as fragmented MP4 in fragments of half a second, each on
// disk as soon as it is complete, so that a killed program loses little of its part. Used
// by the capture session's writer thread only.
namespace host {

struct PartFormat {
  PixelSize size;        // pixels
  int framesPerSecond;   // at least 1
  bool audio;
};

inline constexpr int kRecordingSampleRate = 48000;  // Hz
inline constexpr int kRecordingChannels = 2;

class PartWriter {
 public:
  // Creates the file and writes its header. Throws (ff::Error) on failure, leaving no file
  // of its own behind; what stood where the file could not be created stays.
  static std::unique_ptr<PartWriter> open(const std::filesystem::path& path,
                                          const PartFormat& format);
  ~PartWriter();

  // A yuv420p frame of the part's size; `frameIndex` counts frame intervals from the part's
  // start and must grow. Not after endVideo().
  void writeVideo(AVFrame& frame, std::int64_t frameIndex);
  // Drains the video encoder: the part's picture is complete, and goes to the disk with
  // the next fragment, while its sound may still come. Does nothing the second time.
  void endVideo();
  // Planar float samples, one vector per channel, continuing the part's sound seamlessly.
  void writeAudio(const std::vector<std::vector<float>>& planes);
  // Ends the video if that is not done, drains the sound encoder and completes the file.
  // Throws on failure.
  void finish();

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Streams;
  PartWriter(std::filesystem::path path, std::unique_ptr<Streams> streams);
  void drain(int stream);
  void encodeAudioFrames(bool flush);

  std::filesystem::path path_;
  std::unique_ptr<Streams> streams_;
};

}  // namespace host

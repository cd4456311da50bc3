#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/linux/ff_handles.h"

struct AVCodecParameters;

// Opening media files for reading. Every path is opened as "file:" with a protocol
// whitelist of "file" alone, so a path can never reach the network or another protocol.
// Only regular files are opened, and every step of reading has a deadline, so that a
// media file from outside (a FIFO, a device, a file on a mount that stopped answering)
// fails with a clear text instead of holding its thread.
namespace host::ff {

// How long opening a file, or one read or seek in it, may take before the file counts as
// not answering.
inline constexpr std::chrono::milliseconds kMediaReadDeadline = std::chrono::seconds(10);

// A rational number (AVRational's twin, usable in headers without FFmpeg's).
struct Rational {
  int num = 0;
  int den = 1;
  double toDouble() const { return den == 0 ? 0.0 : static_cast<double>(num) / den; }
  bool operator==(const Rational&) const = default;
};

enum class MediaKind { video, audio, other };

// One stream of a probed file. Immutable; `parameters` may be shared across threads.
struct StreamInfo {
  int index = 0;
  MediaKind kind = MediaKind::other;
  Rational timeBase;
  Rational frameRate;      // average frame rate; {0, 1} when unknown or not video
  Rational baseFrameRate;  // the rate its timestamps step at, as the demuxer guesses it
  int width = 0;           // pixels, video only
  int height = 0;
  int sampleRate = 0;      // Hz, audio only
  int channels = 0;
  std::int64_t durationUs = 0;  // 0 when unknown
  // Known to hold nothing: the file's index, which lists every sample (as an MP4's
  // does), lists none of this stream. A part that ended before its sound came has such
  // a sound track.
  bool empty = false;
  std::shared_ptr<const AVCodecParameters> parameters;

  // A timestamp of this stream in milliseconds.
  double millisecondsAt(std::int64_t timestamp) const {
    return static_cast<double>(timestamp) * 1000.0 * timeBase.num / timeBase.den;
  }
};

// What a file holds, in the file's own stream order.
struct MediaInfo {
  std::filesystem::path path;
  std::int64_t durationUs = 0;  // the container's duration; 0 when unknown
  std::vector<StreamInfo> streams;
};

// An opened input file. Move-only; one thread at a time.
class Input {
 public:
  // Opens and probes `path`, without blocking on what is not a regular file. Throws
  // ff::Error naming the path on failure: also for anything but a regular file, and when
  // opening or a later read or seek takes longer than `deadline`.
  static Input open(const std::filesystem::path& path,
                    std::chrono::milliseconds deadline = kMediaReadDeadline);
  Input(Input&&) noexcept;
  Input& operator=(Input&&) noexcept;
  ~Input();

  // The streams and duration found when the file was opened.
  const std::shared_ptr<const MediaInfo>& info() const { return info_; }
  AVFormatContext* context() const { return context_.get(); }

  // Makes the demuxer skip every stream but those listed, so reading touches only their
  // packets.
  void selectStreams(const std::vector<int>& streamIndexes);
  // Positions reading so the next packets of `streamIndex` start at the last keyframe at or
  // before `positionUs` (microseconds from the file's start).
  void seek(int streamIndex, std::int64_t positionUs);
  // Reads the next packet of any stream into `packet` (replacing what it held); false at
  // the end of the file. Read errors throw.
  bool read(AVPacket& packet);

 private:
  class Deadline;

  Input(std::unique_ptr<Deadline> deadline, InputContextPtr context,
        std::shared_ptr<const MediaInfo> info);

  // FFmpeg holds the deadline's address for its interrupt callback, so it lives on the
  // heap, and it is declared first so that it outlives the context.
  std::unique_ptr<Deadline> deadline_;
  InputContextPtr context_;
  std::shared_ptr<const MediaInfo> info_;
};

// Opens `path` once, probes it and closes it again.
std::shared_ptr<const MediaInfo> probe(const std::filesystem::path& path);

}  // namespace host::ff

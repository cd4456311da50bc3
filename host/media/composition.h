#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/ff_input.h"

// A cut as one timeline: spans of media files laid end to end, the n-th video track and
// the n-th audio track of every span running on in one composition track each. Building
// one only probes files; nothing is decoded. Times are milliseconds.
namespace host {

// One element of a cut: the stretch from inMs to outMs of a media file.
struct Span {
  std::optional<std::filesystem::path> src;  // none: the cut's source file
  std::int64_t inMs = 0;
  std::int64_t outMs = 0;
};

struct ExportSpan;
// The spans of a cut as the channels carry it.
std::vector<Span> spansOf(const std::vector<ExportSpan>& segments);

enum class MediaType { video, audio };

// A composition track's identity: the media type and the track's position among the
// tracks of that type in a span's file, counted from 0.
struct TrackKey {
  MediaType type = MediaType::video;
  int ordinal = 0;

  // "video#0", "audio#1".
  std::string text() const;
  bool operator==(const TrackKey&) const = default;
};

// A stretch of one source stream placed on the timeline.
struct TrackSegment {
  std::shared_ptr<const ff::MediaInfo> file;
  int streamIndex = 0;
  std::int64_t sourceInMs = 0;
  std::int64_t sourceOutMs = 0;
  std::int64_t atMs = 0;  // where it starts on the timeline

  std::int64_t lengthMs() const { return sourceOutMs - sourceInMs; }
  const ff::StreamInfo& stream() const { return file->streams[streamIndex]; }
};

// Segments in timeline order; a span whose file lacks this track, or holds nothing in it,
// leaves a gap.
struct CompositionTrack {
  TrackKey key;
  std::vector<TrackSegment> segments;
};

// A span as placed on the timeline, whatever tracks its file has.
struct PlacedSpan {
  std::shared_ptr<const ff::MediaInfo> file;
  std::int64_t inMs = 0;
  std::int64_t outMs = 0;
  std::int64_t atMs = 0;

  std::int64_t lengthMs() const { return outMs - inMs; }
};

// Immutable once built; may be handed to another thread.
class Composition {
 public:
  // Lays `spans` end to end; spans without `src` come from `source`. Each file is probed
  // once however many spans use it. A span keeps only what lies inside its file (from 0 to
  // the file's length), so a cut never reaches past its media. A file that cannot be opened
  // or probed, or a reversed range of a file with tracks, fails the whole build
  // (ff::Error, CaptureError).
  static Composition build(const std::filesystem::path& source, const std::vector<Span>& spans);
  // Whole files one after another, each from 0 to its own duration.
  static Composition ofWholeFiles(const std::vector<std::filesystem::path>& files);

  // Tracks in the order their keys first occurred.
  const std::vector<CompositionTrack>& tracks() const { return tracks_; }
  std::vector<const CompositionTrack*> tracksOf(MediaType type) const;
  // The picture an export writes: the first video track with any segment; none in a cut
  // without video.
  const CompositionTrack* pictureTrack() const;
  const std::vector<PlacedSpan>& spans() const { return spans_; }
  std::int64_t durationMs() const { return durationMs_; }

 private:
  Composition() = default;
  void append(std::shared_ptr<const ff::MediaInfo> file, std::int64_t inMs, std::int64_t outMs);

  std::vector<CompositionTrack> tracks_;
  std::vector<PlacedSpan> spans_;
  std::int64_t durationMs_ = 0;
};

}  // namespace host

#include "host/media/composition.h"

#include <algorithm>
#include <map>

#include "base/media_times.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/contract/capture_services.h"

namespace host {
namespace {

std::optional<MediaType> mediaTypeOf(ff::MediaKind kind) {
  switch (kind) {
    case ff::MediaKind::video: return MediaType::video;
    case ff::MediaKind::audio: return MediaType::audio;
    case ff::MediaKind::other: return std::nullopt;
  }
  return std::nullopt;
}

std::int64_t fileDurationMs(const ff::MediaInfo& file) { return file.durationUs / 1000; }

// How far the file's media reaches, in milliseconds rounded up, so that a span ending on
// the file's last, partial millisecond keeps it. A file that says nothing of its length,
// in its container or its streams, may reach as far as any media.
std::int64_t reachMs(const ff::MediaInfo& file) {
  std::int64_t us = file.durationUs;
  for (const ff::StreamInfo& stream : file.streams) us = std::max(us, stream.durationUs);
  if (us <= 0) return base::kLongestMediaMs;
  return std::min(base::kLongestMediaMs, us / 1000 + (us % 1000 != 0 ? 1 : 0));
}

}  // namespace

std::vector<Span> spansOf(const std::vector<ExportSpan>& segments) {
  std::vector<Span> spans;
  spans.reserve(segments.size());
  for (const ExportSpan& segment : segments) {
    spans.push_back(Span{segment.src, segment.inMs, segment.outMs});
  }
  return spans;
}

std::string TrackKey::text() const {
  return (type == MediaType::video ? "video#" : "audio#") + std::to_string(ordinal);
}

Composition Composition::build(const std::filesystem::path& source, const std::vector<Span>& spans) {
  Composition composition;
  std::map<std::filesystem::path, std::shared_ptr<const ff::MediaInfo>> files;
  for (const Span& span : spans) {
    const std::filesystem::path& path = span.src ? *span.src : source;
    auto& file = files[path];
    if (file == nullptr) file = ff::probe(path);
    composition.append(file, span.inMs, span.outMs);
  }
  return composition;
}

Composition Composition::ofWholeFiles(const std::vector<std::filesystem::path>& files) {
  Composition composition;
  for (const auto& path : files) {
    auto file = ff::probe(path);
    composition.append(file, 0, fileDurationMs(*file));
  }
  return composition;
}

void Composition::append(std::shared_ptr<const ff::MediaInfo> file, std::int64_t askedInMs,
                         std::int64_t askedOutMs) {
  // A span reads only what its file holds: one that starts before the file or runs past
  // its end keeps the part inside, so nothing reads on, or fills a picture, where the file
  // has no more to give.
  const std::int64_t reach = reachMs(*file);
  const std::int64_t inMs = std::clamp<std::int64_t>(askedInMs, 0, reach);
  const std::int64_t outMs = std::clamp<std::int64_t>(askedOutMs, 0, reach);
  std::map<MediaType, int> ordinals;
  for (const ff::StreamInfo& stream : file->streams) {
    const auto type = mediaTypeOf(stream.kind);
    if (!type) continue;  // data and timecode tracks take no ordinal
    if (askedOutMs < askedInMs) {
      throw CaptureError(messages::reversedRange(file->path.string(), askedInMs, askedOutMs));
    }
    const TrackKey key{*type, ordinals[*type]++};
    // A stream with nothing in it leaves a gap, as a file without the track does.
    if (stream.empty) continue;
    auto track = std::find_if(tracks_.begin(), tracks_.end(),
                              [&](const CompositionTrack& t) { return t.key == key; });
    if (track == tracks_.end()) track = tracks_.insert(tracks_.end(), CompositionTrack{key, {}});
    if (outMs > inMs) track->segments.push_back({file, stream.index, inMs, outMs, durationMs_});
  }
  spans_.push_back({file, inMs, outMs, durationMs_});
  // A reversed range can only get here from a file without tracks; it takes no time.
  durationMs_ += std::max<std::int64_t>(0, outMs - inMs);
}

std::vector<const CompositionTrack*> Composition::tracksOf(MediaType type) const {
  std::vector<const CompositionTrack*> found;
  for (const auto& track : tracks_) {
    if (track.key.type == type) found.push_back(&track);
  }
  return found;
}

const CompositionTrack* Composition::pictureTrack() const {
  for (const CompositionTrack* track : tracksOf(MediaType::video)) {
    if (!track->segments.empty()) return track;
  }
  return nullptr;
}

}  // namespace host

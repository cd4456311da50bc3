#include "host/player/player_timeline.h"

#include <cmath>
#include <filesystem>

namespace host {

namespace {

// Milliseconds as exact decimal seconds ("-1.005", "12.000").
std::string seconds(std::int64_t ms) {
  const std::int64_t magnitude = ms < 0 ? -ms : ms;
  std::string fraction = std::to_string(magnitude % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return (ms < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction;
}

// A value written with its byte length, so commas, semicolons and the like in a path
// are taken as they stand.
std::string quoted(const std::string& value) {
  return "%" + std::to_string(value.size()) + "%" + value;
}

bool hasPictureOrSound(const ff::MediaInfo& file) {
  for (const ff::StreamInfo& stream : file.streams) {
    if (stream.kind != ff::MediaKind::other) return true;
  }
  return false;
}

std::string audioMixOf(std::size_t audioTracks, bool hasVideo) {
  if (audioTracks < 2) return {};
  std::string graph;
  for (std::size_t track = 1; track <= audioTracks; ++track) graph += "[aid" + std::to_string(track) + "]";
  // Every track at its own level, as if each played on its own; no dividing down.
  graph += "amix=inputs=" + std::to_string(audioTracks) + ":normalize=0[ao]";
  if (hasVideo) graph += ";[vid1]null[vo]";
  return graph;
}

}  // namespace

std::optional<PlayerTimeline> timelineOf(const Composition& composition) {
  std::string segments;
  for (const PlacedSpan& span : composition.spans()) {
    // A stretch of no length plays nothing, and a file without picture or sound gives
    // the timeline nothing to show.
    if (span.lengthMs() <= 0 || !hasPictureOrSound(*span.file)) continue;
    // An absolute path is never taken for a URL or another protocol.
    const auto path = std::filesystem::absolute(span.file->path).lexically_normal().string();
    if (!segments.empty()) segments += ";";
    segments += quoted(path) + ",start=" + seconds(span.inMs) + ",length=" + seconds(span.lengthMs());
  }
  if (segments.empty()) return std::nullopt;
  return PlayerTimeline{"edl://" + segments,
                        audioMixOf(composition.tracksOf(MediaType::audio).size(),
                                   !composition.tracksOf(MediaType::video).empty()),
                        composition.durationMs()};
}

std::int64_t positionMs(double seconds) {
  // Player times come from frame and sample timestamps; 1.234 s may read 1.2339999….
  constexpr double kSlackMs = 1e-6;
  const double ms = seconds * 1000.0;
  return static_cast<std::int64_t>(std::trunc(ms + (ms < 0 ? -kSlackMs : kSlackMs)));
}

}  // namespace host

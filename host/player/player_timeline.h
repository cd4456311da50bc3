#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/media/composition.h"

// How the preview player plays a composition: one "edl://" timeline of its spans, and the
// filter graph that mixes several audio tracks into one. Pure; any thread.
namespace host {

struct PlayerTimeline {
  std::string url;           // "edl://…", every file by its absolute path
  std::string audioMix;      // lavfi-complex graph; empty when there is at most one audio track
  std::int64_t durationMs = 0;
};

// Nothing when the composition has no stretch to play (no spans, or only empty ones).
std::optional<PlayerTimeline> timelineOf(const Composition& composition);

// A player time in seconds as whole milliseconds, truncated toward zero; a hair of
// floating-point error below a whole millisecond does not lose it.
std::int64_t positionMs(double seconds);

}  // namespace host

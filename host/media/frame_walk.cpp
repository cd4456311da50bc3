/*
 * Maps output frame numbers to timeline and source moments. spanIndex_ and segmentIndex_ only move
 * forward, so a full walk scans spans and segments once.
 */
#include "host/media/frame_walk.h"

#include <cmath>

namespace host {
namespace {

// Timeline positions are sums of whole milliseconds; frame times are not.
constexpr double kSlackMs = 1e-9;

}  // namespace

FrameWalk::FrameWalk(const Composition& composition, const CompositionTrack& track, ff::Rational rate)
    : composition_(&composition), track_(&track), frameMs_(1000.0 * rate.den / rate.num) {
  // At 30/1, 1000 ms gives 1000 / 33.333… = 30 up to rounding. The slack keeps 30.0000001 from
  // adding a 31st frame that starts at the end.
  count_ = static_cast<std::int64_t>(std::ceil(composition.durationMs() / frameMs_ - kSlackMs));
}

FrameWalk::Position FrameWalk::at(std::int64_t frame) {
  Position position;
  position.atMs = frame * frameMs_;
  position.toleranceMs = frameMs_ / 2;
  const auto& spans = composition_->spans();
  while (spanIndex_ + 1 < spans.size() && spans[spanIndex_ + 1].atMs <= position.atMs + kSlackMs) ++spanIndex_;
  const PlacedSpan& span = spans[spanIndex_];

  const auto& segments = track_->segments;
  while (segmentIndex_ < segments.size() && segments[segmentIndex_].atMs < span.atMs) ++segmentIndex_;
  // Only a segment placed at the span's own start belongs to it; otherwise the position has no
  // segment.
  if (segmentIndex_ < segments.size() && segments[segmentIndex_].atMs == span.atMs) {
    const TrackSegment& segment = segments[segmentIndex_];
    position.segment = &segment;
    position.sourceMs = segment.sourceInMs + (position.atMs - segment.atMs);
  }
  return position;
}

}  // namespace host

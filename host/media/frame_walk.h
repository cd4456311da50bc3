#pragma once

#include <cstddef>
#include <cstdint>

#include "host/linux/ff_input.h"
#include "host/media/composition.h"

// The frames of a video track's timeline at a constant rate, and which moment of which
// source each one shows.
namespace host {

// Frame n shows the timeline's moment n / rate; the last one starts before the
// timeline's end. Within a span, that is the moment of the span's source at the same
// distance from the span's start, and the frame shown is the source's latest frame at or
// before it (within half an output frame). Walked forwards only; one thread at a time.
class FrameWalk {
 public:
  struct Position {
    double atMs = 0;                       // on the timeline
    const TrackSegment* segment = nullptr;  // none where the span's file has no picture
    double sourceMs = 0;                   // in the segment's file
    double toleranceMs = 0;

    // Whether a source frame presented at `sourceFrameMs` is due at this position.
    bool reaches(double sourceFrameMs) const { return sourceFrameMs <= sourceMs + toleranceMs; }
  };

  // `rate` must be positive.
  FrameWalk(const Composition& composition, const CompositionTrack& track, ff::Rational rate);

  std::int64_t count() const { return count_; }
  // Frame `frame` (< count(), not before the last one asked for).
  Position at(std::int64_t frame);

 private:
  const Composition* composition_;
  const CompositionTrack* track_;
  double frameMs_;
  std::int64_t count_ = 0;
  std::size_t spanIndex_ = 0;
  std::size_t segmentIndex_ = 0;
};

}  // namespace host

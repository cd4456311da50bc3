#pragma once

#include <cstdint>
#include <memory>

#include "host/linux/ff_handles.h"
#include "host/linux/ff_input.h"
#include "host/media/composition.h"
#include "host/media/frame_walk.h"

// The picture of a composition's video track as frames at a constant rate.
namespace host {

struct VideoFormat {
  int width = 0;   // pixels, even
  int height = 0;
  ff::Rational frameRate{30, 1};
};

// Decodes the track's segments in turn and yields one yuv420p frame of the format's size
// per frame of the timeline (FrameWalk): the source frame showing at that moment (scaled
// to fit when its size differs), black where a span has no picture. Move-only; one
// thread at a time.
class VideoTimeline {
 public:
  // The track's natural format: its first segment's size (made even) and frame rate (its
  // base rate where the average comes within 1 % of it, else the average; 30 frames a
  // second where neither is known).
  static VideoFormat formatOf(const CompositionTrack& track);

  VideoTimeline(const Composition& composition, const CompositionTrack& track, VideoFormat format);
  ~VideoTimeline();
  VideoTimeline(VideoTimeline&&) noexcept;

  // The next frame, its pts counting frames from 0, or null after the last one.
  ff::FramePtr next();
  // Makes frame `frameIndex` the next one when it lies ahead; decoding starts again from
  // the keyframe before it rather than going through the frames between.
  void skipTo(std::int64_t frameIndex);

 private:
  class SegmentReader;

  FrameWalk walk_;
  VideoFormat format_;
  std::int64_t frameIndex_ = 0;
  const TrackSegment* readerSegment_ = nullptr;
  std::unique_ptr<SegmentReader> reader_;  // of readerSegment_, once opened
  ff::FramePtr black_;
};

}  // namespace host

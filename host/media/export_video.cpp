#include "host/media/export_video.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "host/linux/ff_decoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_filter_graph.h"

namespace host {
namespace {

constexpr ff::Rational kDefaultFrameRate{30, 1};
// How far below the base rate an average frame rate may lie for the frames to count as
// coming at the base rate: a recorder falling behind drops frames, or holds one longer,
// which lowers the average without changing the rate the frames come at. A stream far
// below its base rate has frames at varying times and is taken at its average.
constexpr double kFewestOfBaseRate = 0.5;
// Rounding lets an average lie a little above the base rate.
constexpr double kAboveBaseRate = 1.01;

ff::FramePtr blackFrame(const VideoFormat& format) {
  ff::FramePtr frame = ff::allocateFrame();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = format.width;
  frame->height = format.height;
  ff::check(av_frame_get_buffer(frame.get(), 0), "Cannot allocate a frame");
  const int heights[3] = {format.height, format.height / 2, format.height / 2};
  const int values[3] = {16, 128, 128};
  for (int p = 0; p < 3; ++p) {
    std::memset(frame->data[p], values[p], static_cast<std::size_t>(frame->linesize[p]) * heights[p]);
  }
  return frame;
}

ff::FramePtr referenceTo(const AVFrame& frame) {
  ff::FramePtr copy = ff::allocateFrame();
  ff::check(av_frame_ref(copy.get(), &frame), "Cannot reference a frame");
  return copy;
}

}  // namespace

// Decodes one segment from the keyframe before the first moment asked for and answers,
// for a position of the walk, the frame showing then.
class VideoTimeline::SegmentReader {
 public:
  SegmentReader(const TrackSegment& segment, const VideoFormat& format, double startMs)
      : input_(ff::Input::open(segment.file->path)),
        stream_(segment.stream()),
        decoder_(ff::Decoder::open(stream_)),
        format_(format) {
    input_.selectStreams({stream_.index});
    input_.seek(stream_.index, static_cast<std::int64_t>(std::max(0.0, startMs) * 1000));
  }

  // The latest frame due at `position`; before the first frame has come, the first frame.
  // Null when the stream has no frame at all.
  const AVFrame* frameAt(const FrameWalk::Position& position) {
    while ((current_ == nullptr || (pending_ != nullptr && position.reaches(timeOf(*pending_))))) {
      if (pending_ != nullptr) current_ = std::move(pending_);
      if (!decodeNext()) break;
    }
    return current_.get();
  }

 private:
  double timeOf(const AVFrame& frame) const {
    return stream_.millisecondsAt(frame.best_effort_timestamp);
  }

  // Decodes the next frame into pending_; false at the end of the stream.
  bool decodeNext() {
    ff::FramePtr frame = ff::allocateFrame();
    for (;;) {
      if (decoder_.receive(*frame)) {
        pending_ = normalised(std::move(frame));
        return true;
      }
      if (drained_) return false;
      if (input_.read(*packet_)) {
        if (packet_->stream_index == stream_.index) decoder_.send(packet_.get());
      } else {
        decoder_.send(nullptr);
        drained_ = true;
      }
    }
  }

  // The frame at the output size and pixel format; fitted inside on black when its own
  // size differs.
  ff::FramePtr normalised(ff::FramePtr frame) {
    if (frame->width == format_.width && frame->height == format_.height &&
        frame->format == AV_PIX_FMT_YUV420P) {
      return frame;
    }
    if (!fitter_) {
      const std::string w = std::to_string(format_.width);
      const std::string h = std::to_string(format_.height);
      fitter_ = ff::FilterGraph::video(
          {frame->width, frame->height, frame->format, stream_.timeBase,
           {frame->sample_aspect_ratio.num, frame->sample_aspect_ratio.den}},
          "scale=" + w + ":" + h + ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h +
              ":(ow-iw)/2:(oh-ih)/2,format=yuv420p,setsar=1");
    }
    const std::int64_t timestamp = frame->best_effort_timestamp;
    fitter_->push(frame.get());
    ff::FramePtr fitted = ff::allocateFrame();
    if (!fitter_->pull(*fitted)) throw ff::Error("Cannot fit a frame to the picture size");
    fitted->best_effort_timestamp = timestamp;
    return fitted;
  }

  ff::Input input_;
  ff::StreamInfo stream_;
  ff::Decoder decoder_;
  VideoFormat format_;
  std::optional<ff::FilterGraph> fitter_;
  ff::PacketPtr packet_ = ff::allocatePacket();
  ff::FramePtr current_;
  ff::FramePtr pending_;
  bool drained_ = false;
};

VideoFormat VideoTimeline::formatOf(const CompositionTrack& track) {
  const ff::StreamInfo& first = track.segments.front().stream();
  VideoFormat format;
  format.width = std::max(2, first.width & ~1);
  format.height = std::max(2, first.height & ~1);
  const auto usable = [](const ff::Rational& rate) {
    return rate.num > 0 && rate.den > 0 && rate.toDouble() <= 240;
  };
  format.frameRate = usable(first.frameRate) ? first.frameRate : kDefaultFrameRate;
  if (usable(first.baseFrameRate)) {
    const double share = first.frameRate.toDouble() / first.baseFrameRate.toDouble();
    if (!usable(first.frameRate) || (share >= kFewestOfBaseRate && share <= kAboveBaseRate)) {
      format.frameRate = first.baseFrameRate;
    }
  }
  return format;
}

VideoTimeline::VideoTimeline(const Composition& composition, const CompositionTrack& track,
                             VideoFormat format)
    : walk_(composition, track, format.frameRate), format_(format), black_(blackFrame(format)) {}

VideoTimeline::~VideoTimeline() = default;
VideoTimeline::VideoTimeline(VideoTimeline&&) noexcept = default;

ff::FramePtr VideoTimeline::next() {
  if (frameIndex_ >= walk_.count()) return nullptr;
  const FrameWalk::Position position = walk_.at(frameIndex_);
  if (position.segment != readerSegment_) {
    reader_.reset();
    readerSegment_ = position.segment;
  }
  const AVFrame* picture = nullptr;
  if (position.segment != nullptr) {
    if (!reader_) reader_ = std::make_unique<SegmentReader>(*position.segment, format_, position.sourceMs);
    picture = reader_->frameAt(position);
  }
  ff::FramePtr frame = referenceTo(picture != nullptr ? *picture : *black_);
  frame->pts = frameIndex_++;
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  return frame;
}

void VideoTimeline::skipTo(std::int64_t frameIndex) {
  if (frameIndex <= frameIndex_) return;
  frameIndex_ = frameIndex;
  reader_.reset();
}

}  // namespace host

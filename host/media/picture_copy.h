#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "host/linux/ff_encoder.h"
#include "host/linux/ff_handles.h"
#include "host/media/composition.h"
#include "host/media/export_video.h"
#include "host/media/frame_walk.h"
#include "host/media/h264_samples.h"

struct AVCodecParameters;

// The picture of a cut with as little re-encoding as its source allows.
namespace host {

// The compressed frames of a composition's H.264 video track, one for each frame of the
// timeline (FrameWalk) that shows a new picture. Within a span, every source frame from
// the first one that a decoder can start on (an IDR picture) is copied unchanged, the
// same frames a full re-encode would show; the frames before it (the span's head), spans
// without such a frame and stretches without picture are encoded anew with the
// recorder's settings, whose parameter sets must be the source's own, so that the copied
// and the encoded frames decode as one stream. Where the timeline shows a source frame
// twice (the source held it longer) or passes one over, the frames from there to the
// source's next IDR picture are encoded too: the output has every frame of a full
// re-encode, at the same times. No two IDR pictures follow each other: an IDR picture
// that would is encoded as part of the piece around it.
//
// Packets come in decoding order, which is also their presentation order; their
// timestamps count frames of the format's rate. Not movable; one thread at a time.
class PictureCopy {
 public:
  // Checks that the track can be copied; throws std::runtime_error saying why not: not
  // H.264 as MP4 stores it, segments coded differently or at another size than
  // `format`'s, or re-encoded frames whose parameter sets would differ from the source's.
  PictureCopy(const Composition& composition, const CompositionTrack& track, VideoFormat format);
  ~PictureCopy();
  PictureCopy(const PictureCopy&) = delete;
  PictureCopy& operator=(const PictureCopy&) = delete;

  // The output stream's codec parameters: the source's.
  const AVCodecParameters& parameters() const { return *parameters_; }

  // The next packet; null after the last. Throws when reading, decoding or encoding
  // fails, or when the source turns out to reorder its frames (std::runtime_error).
  ff::PacketPtr next();

  // Frames of the output copied and encoded so far.
  std::int64_t copiedFrames() const { return copiedFrames_; }
  std::int64_t encodedFrames() const { return encodedFrames_; }

 private:
  class SpanReader;
  // A copied IDR picture, kept back until the frame after it shows whether it may stay.
  struct Held {
    ff::PacketPtr packet;
    std::int64_t frame = 0;
  };

  // Puts frame `frame` of the walk into the output: copies its source frame or encodes it.
  void place(std::int64_t frame);
  void copy(std::int64_t frame, std::int64_t number, bool idr);
  // Keeps the held frame (the copy goes on after it) or encodes it in its place.
  void settleHeld(bool keep);
  void encode(std::int64_t frame);
  // Whether the last frame sent to the encoder is an IDR picture.
  bool pieceEndsOnIdr() const;
  // Drains the encoder of the piece under way, if any, into the output.
  void endPiece();
  ff::Encoder openEncoder() const;
  void emitEncoded(const AVPacket& packet);

  FrameWalk walk_;
  ff::H264Settings settings_;  // of every encoded piece
  std::shared_ptr<const AVCodecParameters> parameters_;
  h264::DecoderConfiguration configuration_;
  VideoTimeline pictures_;  // the frames the encoded pieces show

  std::int64_t nextFrame_ = 0;  // of the walk
  const TrackSegment* readerSegment_ = nullptr;
  std::unique_ptr<SpanReader> reader_;  // of readerSegment_, once opened
  bool copying_ = false;
  std::int64_t lastCopied_ = -1;  // the reader's number of the last copied packet
  std::optional<Held> held_;
  std::optional<ff::Encoder> encoder_;  // of the piece being encoded
  std::int64_t pieceFrames_ = 0;        // frames sent to encoder_
  ff::PacketPtr encoded_ = ff::allocatePacket();
  std::deque<ff::PacketPtr> ready_;  // made, not yet handed out
  std::int64_t copiedFrames_ = 0;
  std::int64_t encodedFrames_ = 0;
};

}  // namespace host

#include "host/media/picture_copy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "host/media/stream_coding.h"
#include "host/recorder/recording_video_settings.h"

namespace host {
namespace {

h264::ByteView bytesOf(const AVPacket& packet) {
  return {packet.data, static_cast<std::size_t>(std::max(0, packet.size))};
}

// Refuses the copy of a track, saying why; the exporter then re-encodes the whole cut.
[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

h264::DecoderConfiguration configurationOf(const CompositionTrack& track, const VideoFormat& format) {
  const ff::StreamInfo& first = track.segments.front().stream();
  if (first.parameters->codec_id != AV_CODEC_ID_H264) refuse("its picture is not H.264");
  for (const TrackSegment& segment : track.segments) {
    if (!codedAlike(first, segment.stream())) refuse("its spans' pictures are coded differently");
  }
  if (first.width != format.width || first.height != format.height) {
    refuse("its picture's size is not the cut's");
  }
  const AVCodecParameters& parameters = *first.parameters;
  auto configuration = h264::readDecoderConfiguration(
      {parameters.extradata, static_cast<std::size_t>(std::max(0, parameters.extradata_size))});
  if (!configuration) refuse("its picture has no MP4 decoder configuration");
  return *configuration;
}

}  // namespace

// Reads one segment's packets in order from the keyframe before the first moment asked
// for, and answers, for a position of the walk, the packet due then.
class PictureCopy::SpanReader {
 public:
  SpanReader(const TrackSegment& segment, double startMs)
      : input_(ff::Input::open(segment.file->path)), stream_(segment.stream()) {
    input_.selectStreams({stream_.index});
    input_.seek(stream_.index, static_cast<std::int64_t>(std::max(0.0, startMs) * 1000));
    if (read(current_)) {
      number_ = 0;
      if (!read(pending_)) pending_.reset();
    } else {
      current_.reset();
    }
  }

  // The latest packet due at `position`; before the first is due, the first. Null when
  // the stream has none.
  const AVPacket* packetAt(const FrameWalk::Position& position) {
    while (pending_ != nullptr && position.reaches(timeOf(*pending_))) {
      std::swap(current_, pending_);
      ++number_;
      if (!read(pending_)) pending_.reset();
    }
    return current_.get();
  }

  // The number of the packet packetAt() gave, counted from 0 in reading order.
  std::int64_t number() const { return number_; }

  // Hands out the packet packetAt() gave; only its number stays.
  ff::PacketPtr take() {
    ff::PacketPtr packet = ff::allocatePacket();
    av_packet_move_ref(packet.get(), current_.get());
    return packet;
  }

 private:
  // Reads the stream's next packet into `packet`; false at the end.
  bool read(ff::PacketPtr& packet) {
    if (packet == nullptr) packet = ff::allocatePacket();
    while (input_.read(*packet)) {
      if (packet->stream_index != stream_.index) continue;
      // Copied frames are retimed one by one; that needs every frame to be shown in the
      // order it is decoded.
      if (packet->pts == AV_NOPTS_VALUE || packet->pts != packet->dts) {
        refuse("its picture reorders frames");
      }
      return true;
    }
    return false;
  }

  double timeOf(const AVPacket& packet) const {
    return stream_.millisecondsAt(packet.pts);
  }

  ff::Input input_;
  ff::StreamInfo stream_;
  ff::PacketPtr current_;
  ff::PacketPtr pending_;
  std::int64_t number_ = -1;
};

PictureCopy::PictureCopy(const Composition& composition, const CompositionTrack& track, VideoFormat format)
    : walk_(composition, track, format.frameRate),
      settings_(recordingVideoSettings(format.width, format.height, format.frameRate)),
      parameters_(track.segments.front().stream().parameters),
      configuration_(configurationOf(track, format)),
      pictures_(composition, track, format) {
  openEncoder();  // refuses now rather than after half the copy
}

PictureCopy::~PictureCopy() = default;

ff::PacketPtr PictureCopy::next() {
  while (ready_.empty() && nextFrame_ < walk_.count()) place(nextFrame_++);
  if (ready_.empty()) {
    settleHeld(true);
    endPiece();
  }
  if (ready_.empty()) return nullptr;
  ff::PacketPtr packet = std::move(ready_.front());
  ready_.pop_front();
  return packet;
}

void PictureCopy::place(std::int64_t frame) {
  const FrameWalk::Position position = walk_.at(frame);
  if (position.segment != readerSegment_) {
    settleHeld(false);
    reader_.reset();
    readerSegment_ = position.segment;
    copying_ = false;
    lastCopied_ = -1;
  }
  const AVPacket* due = nullptr;
  if (position.segment != nullptr) {
    if (!reader_) reader_ = std::make_unique<SpanReader>(*position.segment, position.sourceMs);
    due = reader_->packetAt(position);
  }
  // A copied frame refers to the one decoded before it: copying goes on only with the
  // source's next frame. A frame shown again (the source held it longer) or one passed
  // over ends it until a frame that needs nothing before it, which is not copied right
  // after an encoded one of that kind: two IDR pictures in a row must tell themselves
  // apart (idr_pic_id), and neither the encoder nor the source chose theirs for that.
  const std::int64_t number = due != nullptr ? reader_->number() : -1;
  const bool continues = due != nullptr && copying_ && number == lastCopied_ + 1;
  settleHeld(continues);
  const bool idr = due != nullptr && h264::beginsSequence(bytesOf(*due), configuration_.nalLengthSize);
  if (continues || (idr && number != lastCopied_ && !pieceEndsOnIdr())) {
    copy(frame, number, idr);
  } else {
    copying_ = false;
    encode(frame);
  }
}

void PictureCopy::copy(std::int64_t frame, std::int64_t number, bool idr) {
  ff::PacketPtr packet = reader_->take();
  packet->pts = packet->dts = frame;
  packet->pos = -1;
  packet->duration = 1;
  copying_ = true;
  lastCopied_ = number;
  if (idr) {
    held_.emplace(Held{std::move(packet), frame});
  } else {
    ready_.push_back(std::move(packet));
    ++copiedFrames_;
  }
}

void PictureCopy::settleHeld(bool keep) {
  if (!held_) return;
  Held held = std::move(*held_);
  held_.reset();
  if (keep) {
    endPiece();
    ready_.push_back(std::move(held.packet));
    ++copiedFrames_;
  } else {
    // The frame after it is encoded or starts another sequence: this one is encoded too,
    // within the piece before it where there is one.
    copying_ = false;
    encode(held.frame);
  }
}

bool PictureCopy::pieceEndsOnIdr() const {
  return encoder_ && (pieceFrames_ - 1) % settings_.keyframeInterval == 0;
}

void PictureCopy::encode(std::int64_t frame) {
  if (!encoder_) {
    encoder_.emplace(openEncoder());
    pieceFrames_ = 0;
    pictures_.skipTo(frame);
  }
  const ff::FramePtr picture = pictures_.next();
  if (picture == nullptr || picture->pts != frame) throw ff::Error("Cannot find the frame to encode");
  // Keyframes only where the keyframe interval puts them, so that whether a piece ends on
  // one follows from its length.
  picture->pict_type = pieceFrames_ % settings_.keyframeInterval == 0 ? AV_PICTURE_TYPE_NONE : AV_PICTURE_TYPE_P;
  encoder_->send(picture.get());
  ++pieceFrames_;
  while (encoder_->receive(*encoded_)) emitEncoded(*encoded_);
  ++encodedFrames_;
}

void PictureCopy::endPiece() {
  if (!encoder_) return;
  encoder_->send(nullptr);
  while (encoder_->receive(*encoded_)) emitEncoded(*encoded_);
  encoder_.reset();
}

ff::Encoder PictureCopy::openEncoder() const {
  ff::Encoder encoder = ff::Encoder::openH264(settings_);
  const AVCodecContext& context = *encoder.context();
  const h264::ParameterSets made = h264::parameterSetsOf(
      {context.extradata, static_cast<std::size_t>(std::max(0, context.extradata_size))});
  if (made != configuration_.parameterSets) {
    refuse("the recorder's settings do not give its picture's parameter sets");
  }
  return encoder;
}

void PictureCopy::emitEncoded(const AVPacket& packet) {
  const h264::Bytes sample = h264::sampleOf(bytesOf(packet), configuration_.nalLengthSize);
  ff::PacketPtr converted = ff::allocatePacket();
  ff::check(av_new_packet(converted.get(), static_cast<int>(sample.size())), "Cannot allocate a packet");
  std::memcpy(converted->data, sample.data(), sample.size());
  converted->pts = converted->dts = packet.pts;
  converted->duration = 1;
  converted->flags = packet.flags;
  ready_.push_back(std::move(converted));
}

}  // namespace host

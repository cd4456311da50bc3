#include "host/media/export_copy.h"

#include <algorithm>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include "host/linux/ff_error.h"
#include "host/linux/ff_muxer.h"
#include "host/media/export_render.h"
#include "host/media/stream_coding.h"

namespace host {
namespace {

constexpr AVRational kMilliseconds{1, 1000};
// How far an audio cut may lie from a packet boundary and still count as exact.
constexpr double kAudioToleranceMs = 1.0;
// How much earlier than its span a stream may end (a file's audio and video rarely end
// together); beyond this the copy would leave a hole.
constexpr double kShortfallToleranceMs = 100.0;

// Every span with a length has a segment on every track, all segments of a track alike.
bool copyable(const Composition& composition) {
  if (composition.tracks().empty() || composition.durationMs() <= 0) return false;
  for (const CompositionTrack& track : composition.tracks()) {
    const ff::StreamInfo& reference = track.segments.front().stream();
    std::size_t segment = 0;
    for (const PlacedSpan& span : composition.spans()) {
      if (span.lengthMs() <= 0) continue;
      if (segment >= track.segments.size() || track.segments[segment].atMs != span.atMs) return false;
      if (!codedAlike(reference, track.segments[segment].stream())) return false;
      ++segment;
    }
  }
  return true;
}

// One track's stream in the output, and where its timestamps stand.
struct OutputStream {
  int index = 0;
  AVRational timeBase{1, 1};
  std::int64_t lastDts = AV_NOPTS_VALUE;
};

// Copies one segment's packets of one stream, checking that the cut is exact.
class SegmentCopy {
 public:
  SegmentCopy(const TrackSegment& segment, OutputStream& output, bool keepEncoderDelay)
      : segment_(segment), output_(output), keepEncoderDelay_(keepEncoderDelay) {
    const ff::StreamInfo& stream = segment.stream();
    sourceBase_ = {stream.timeBase.num, stream.timeBase.den};
    video_ = stream.kind == ff::MediaKind::video;
    const double frameMs = stream.frameRate.num > 0 ? 1000.0 * stream.frameRate.den / stream.frameRate.num
                                                    : 1000.0 / 60;
    tolerance_ = video_ ? frameMs / 2 : kAudioToleranceMs;
  }

  bool done() const { return done_; }
  bool exact() const { return exact_; }

  // Takes the next packet of this segment's stream (in decode order) and writes it when
  // it belongs to the segment.
  void take(AVPacket& packet, ff::Muxer& muxer) {
    if (done_) return;
    const double startMs = toMs(packet.pts);
    const double durationMs = packet.duration * 1000.0 * sourceBase_.num / sourceBase_.den;
    if (video_) {
      const bool key = packet.flags & AV_PKT_FLAG_KEY;
      if (!started_) {
        started_ = true;
        if (!key || std::abs(startMs - segment_.sourceInMs) > tolerance_) return fail();
      } else if (startMs >= segment_.sourceOutMs - tolerance_) {
        // The span must end where a group of pictures begins.
        if (!key) return fail();
        done_ = true;
        return;
      }
    } else {
      if (startMs + durationMs <= segment_.sourceInMs + kAudioToleranceMs) {
        if (!(keepEncoderDelay_ && startMs < 0)) return;  // wholly before the span
      } else if (!started_) {
        started_ = true;
        if (std::abs(startMs - segment_.sourceInMs) > tolerance_) return fail();
      }
      if (startMs >= segment_.sourceOutMs - tolerance_) {
        done_ = true;
        return;
      }
    }
    endMs_ = std::max(endMs_, startMs + durationMs);
    write(packet, muxer);
  }

  // Called once reading has stopped: a span that ended on its last packet must end on a
  // packet boundary; one whose file ended first may fall short only a little.
  void finish() {
    if (!exact_) return;
    if (!started_) {
      exact_ = false;
    } else if (done_) {
      if (!video_ && std::abs(endMs_ - segment_.sourceOutMs) > tolerance_) exact_ = false;
    } else if (endMs_ < segment_.sourceOutMs - kShortfallToleranceMs) {
      // The file ended first. (Its last audio packet may run past the span's end: that is
      // the encoder's padding, cut off where the next span begins.)
      exact_ = false;
    }
    done_ = true;
  }

 private:
  double toMs(std::int64_t timestamp) const {
    return timestamp == AV_NOPTS_VALUE ? 0.0 : timestamp * 1000.0 * sourceBase_.num / sourceBase_.den;
  }

  void fail() {
    exact_ = false;
    done_ = true;
  }

  void write(AVPacket& packet, ff::Muxer& muxer) {
    const std::int64_t shift = av_rescale_q(segment_.atMs - segment_.sourceInMs, kMilliseconds, output_.timeBase);
    av_packet_rescale_ts(&packet, sourceBase_, output_.timeBase);
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift;
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift;
    // Spans meet where one ends and the next begins; a next span whose decoding starts a
    // little earlier (reordered pictures) is nudged so decoding order stays strict.
    if (output_.lastDts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && packet.dts <= output_.lastDts) {
      packet.dts = output_.lastDts + 1;
      if (packet.pts != AV_NOPTS_VALUE && packet.pts < packet.dts) packet.pts = packet.dts;
    }
    if (packet.dts != AV_NOPTS_VALUE) output_.lastDts = packet.dts;
    muxer.write(packet, output_.index, {output_.timeBase.num, output_.timeBase.den});
  }

  const TrackSegment& segment_;
  OutputStream& output_;
  bool keepEncoderDelay_;
  AVRational sourceBase_{1, 1};
  bool video_ = false;
  double tolerance_ = 0;
  bool started_ = false;
  bool done_ = false;
  bool exact_ = true;
  double endMs_ = -1e300;
};

// Copies the segments of one span, all read from one pass over its file.
bool copySpan(const Composition& composition, const PlacedSpan& span,
              std::vector<OutputStream>& outputs, ff::Muxer& muxer) {
  std::vector<SegmentCopy> copies;
  std::vector<int> streams;
  int seekStream = -1;
  const auto& tracks = composition.tracks();
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    for (const TrackSegment& segment : tracks[t].segments) {
      if (segment.atMs != span.atMs) continue;
      copies.emplace_back(segment, outputs[t], span.atMs == 0 && span.inMs == 0);
      streams.push_back(segment.streamIndex);
      if (seekStream < 0 || segment.stream().kind == ff::MediaKind::video) seekStream = segment.streamIndex;
    }
  }
  ff::Input input = ff::Input::open(span.file->path);
  input.selectStreams(streams);
  input.seek(seekStream, std::max<std::int64_t>(0, span.inMs) * 1000);
  ff::PacketPtr packet = ff::allocatePacket();
  const auto allDone = [&] {
    return std::all_of(copies.begin(), copies.end(), [](const SegmentCopy& c) { return c.done(); });
  };
  while (!allDone() && input.read(*packet)) {
    for (std::size_t c = 0; c < copies.size(); ++c) {
      if (streams[c] == packet->stream_index) copies[c].take(*packet, muxer);
    }
  }
  for (auto& copy : copies) copy.finish();
  return std::all_of(copies.begin(), copies.end(), [](const SegmentCopy& c) { return c.exact(); });
}

}  // namespace

bool copyComposition(const Composition& composition, const std::filesystem::path& output,
                     IndexPlacement index) {
  if (!copyable(composition)) return false;
  ff::Muxer muxer = ff::Muxer::create(output);
  std::vector<OutputStream> outputs;
  for (const CompositionTrack& track : composition.tracks()) {
    const ff::StreamInfo& first = track.segments.front().stream();
    OutputStream stream;
    stream.index = muxer.addStream(*first.parameters, first.timeBase);
    outputs.push_back(stream);
  }
  muxer.begin(muxerOptions(index));
  for (OutputStream& stream : outputs) {
    const ff::Rational base = muxer.timeBase(stream.index);
    stream.timeBase = {base.num, base.den};
  }
  for (const PlacedSpan& span : composition.spans()) {
    if (span.lengthMs() <= 0) continue;
    if (!copySpan(composition, span, outputs, muxer)) return false;
  }
  muxer.finish();
  return true;
}

}  // namespace host

#include "host/media/export_copy.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include "host/linux/ff_error.h"
#include "host/linux/ff_muxer.h"
#include "host/media/export_checkpoint.h"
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
// How far before a span's end reading starts to judge that end: longer than any audio
// packet lasts, so the packet that ends the span is read.
constexpr std::int64_t kEndLookBackMs = 1000;

// Every span with a length has a segment on every track, all segments of a track alike.
bool copyable(const Composition& composition) {
  if (composition.tracks().empty() || composition.durationMs() <= 0) return false;
  for (const CompositionTrack& track : composition.tracks()) {
    // A track that only an empty span brought has no samples to copy.
    if (track.segments.empty()) return false;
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

// Where a packet lies in its file, in milliseconds.
struct PacketPlace {
  double startMs = 0;
  double endMs = 0;
  bool key = false;
};

PacketPlace placeOf(const AVPacket& packet, const ff::Rational& timeBase) {
  const double msPerTick = 1000.0 * timeBase.num / timeBase.den;
  const double startMs = packet.pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(packet.pts) * msPerTick;
  return {startMs, startMs + static_cast<double>(packet.duration) * msPerTick, (packet.flags & AV_PKT_FLAG_KEY) != 0};
}

// The rules that make the copy of one segment exact, applied to its stream's packets in
// decoding order: which packets belong to the copy, and whether the first and the last of
// them meet the segment's ends. Reading starts where the segment starts, or, to judge
// only its end, anywhere inside it.
class SegmentCut {
 public:
  enum class From { start, inside };

  SegmentCut(const TrackSegment& segment, bool keepEncoderDelay, From from)
      : inMs_(static_cast<double>(segment.sourceInMs)),
        outMs_(static_cast<double>(segment.sourceOutMs)),
        video_(segment.stream().kind == ff::MediaKind::video),
        keepEncoderDelay_(keepEncoderDelay),
        started_(from == From::inside) {
    const ff::Rational rate = segment.stream().frameRate;
    const double frameMs = rate.num > 0 ? 1000.0 * rate.den / rate.num : 1000.0 / 60;
    tolerance_ = video_ ? frameMs / 2 : kAudioToleranceMs;
  }

  // Whether the segment's start has been judged (or the cut has ended first).
  bool startSettled() const { return started_ || done_; }
  bool startsExactly() const { return started_ && exact_; }
  bool done() const { return done_; }
  bool exact() const { return exact_; }

  // Whether the next packet belongs to the copy; judges the segment's ends on the way.
  bool take(const PacketPlace& packet) {
    if (done_) return false;
    if (video_) {
      if (!started_) {
        started_ = true;
        if (!packet.key || std::abs(packet.startMs - inMs_) > tolerance_) return fail();
      } else if (packet.startMs >= outMs_ - tolerance_) {
        // The span must end where a group of pictures begins.
        if (!packet.key) return fail();
        done_ = true;
        return false;
      }
    } else {
      if (packet.endMs <= inMs_ + kAudioToleranceMs) {
        if (!(keepEncoderDelay_ && packet.startMs < 0)) return false;  // wholly before the span
      } else if (!started_) {
        started_ = true;
        if (std::abs(packet.startMs - inMs_) > tolerance_) return fail();
      }
      if (packet.startMs >= outMs_ - tolerance_) {
        done_ = true;
        return false;
      }
    }
    endMs_ = std::max(endMs_, packet.endMs);
    return true;
  }

  // Called once reading has stopped: a span that ended on its last packet must end on a
  // packet boundary; one whose file ended first may fall short only a little.
  void finish() {
    if (!exact_) return;
    if (!started_) {
      exact_ = false;
    } else if (done_) {
      if (!video_ && std::abs(endMs_ - outMs_) > tolerance_) exact_ = false;
    } else if (endMs_ < outMs_ - kShortfallToleranceMs) {
      // The file ended first. (Its last audio packet may run past the span's end: that is
      // the encoder's padding, cut off where the next span begins.)
      exact_ = false;
    }
    done_ = true;
  }

 private:
  bool fail() {
    exact_ = false;
    done_ = true;
    return false;
  }

  double inMs_;
  double outMs_;
  bool video_;
  bool keepEncoderDelay_;
  double tolerance_ = 0;
  bool started_;
  bool done_ = false;
  bool exact_ = true;
  double endMs_ = -1e300;
};

// One track's stream in the output, and where its timestamps stand.
struct OutputStream {
  int index = 0;
  AVRational timeBase{1, 1};
  std::int64_t lastDts = AV_NOPTS_VALUE;
};

// Moves a packet of `segment` to the segment's place on the timeline and writes it.
void writeRetimed(AVPacket& packet, const TrackSegment& segment, OutputStream& output, ff::Muxer& muxer) {
  const ff::Rational base = segment.stream().timeBase;
  const std::int64_t shift = av_rescale_q(segment.atMs - segment.sourceInMs, kMilliseconds, output.timeBase);
  av_packet_rescale_ts(&packet, {base.num, base.den}, output.timeBase);
  if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift;
  if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift;
  // Spans meet where one ends and the next begins; a next span whose decoding starts a
  // little earlier (reordered pictures) is nudged so decoding order stays strict.
  if (output.lastDts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && packet.dts <= output.lastDts) {
    packet.dts = output.lastDts + 1;
    if (packet.pts != AV_NOPTS_VALUE && packet.pts < packet.dts) packet.pts = packet.dts;
  }
  if (packet.dts != AV_NOPTS_VALUE) output.lastDts = packet.dts;
  muxer.write(packet, output.index, {output.timeBase.num, output.timeBase.den});
}

// The segments of one span, each with its track's output, read together from the span's
// file.
class SpanCopy {
 public:
  SpanCopy(const Composition& composition, const PlacedSpan& span) : span_(&span) {
    const auto& tracks = composition.tracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      for (const TrackSegment& segment : tracks[t].segments) {
        if (segment.atMs != span.atMs) continue;
        members_.push_back({&segment, t});
        streams_.push_back(segment.streamIndex);
        if (seekStream_ < 0 || segment.stream().kind == ff::MediaKind::video) seekStream_ = segment.streamIndex;
      }
    }
  }

  // Whether every segment's copy would be exact, judged from the packets where the span
  // starts and where it ends, without reading what lies between.
  bool cutsExactly() const {
    ff::Input input = open();
    std::vector<SegmentCut> starts = cuts(SegmentCut::From::start);
    read(input, span_->inMs, starts, &SegmentCut::startSettled, nullptr);
    if (!std::all_of(starts.begin(), starts.end(), [](const SegmentCut& cut) { return cut.startsExactly(); })) {
      return false;
    }
    std::vector<SegmentCut> ends = cuts(SegmentCut::From::inside);
    read(input, std::max(span_->inMs, span_->outMs - kEndLookBackMs), ends, &SegmentCut::done, nullptr);
    return finished(ends);
  }

  // Copies every segment's packets to its track's output stream; false when a cut turns
  // out not to be exact after all.
  bool copyInto(std::vector<OutputStream>& outputs, ff::Muxer& muxer) const {
    ff::Input input = open();
    std::vector<SegmentCut> copies = cuts(SegmentCut::From::start);
    read(input, span_->inMs, copies, &SegmentCut::done, [&](const Member& member, AVPacket& packet) {
      writeRetimed(packet, *member.segment, outputs[member.track], muxer);
    });
    return finished(copies);
  }

 private:
  struct Member {
    const TrackSegment* segment;
    std::size_t track;
  };
  using Use = std::function<void(const Member&, AVPacket&)>;

  ff::Input open() const {
    ff::Input input = ff::Input::open(span_->file->path);
    input.selectStreams(streams_);
    return input;
  }

  std::vector<SegmentCut> cuts(SegmentCut::From from) const {
    std::vector<SegmentCut> made;
    for (const Member& member : members_) {
      made.emplace_back(*member.segment, span_->atMs == 0 && span_->inMs == 0, from);
    }
    return made;
  }

  // Reads the span's streams from the keyframe at or before `fromMs` until every cut has
  // had `enough` or the file ends; each packet goes to its segment's cut, and to `use`
  // (when given) if it belongs to the copy.
  void read(ff::Input& input, std::int64_t fromMs, std::vector<SegmentCut>& cuts,
            bool (SegmentCut::*enough)() const, const Use& use) const {
    input.seek(seekStream_, std::max<std::int64_t>(0, fromMs) * 1000);
    ff::PacketPtr packet = ff::allocatePacket();
    const auto satisfied = [&] {
      return std::all_of(cuts.begin(), cuts.end(), [&](const SegmentCut& cut) { return (cut.*enough)(); });
    };
    while (!satisfied() && input.read(*packet)) {
      exportCheckpoint();
      for (std::size_t m = 0; m < members_.size(); ++m) {
        const TrackSegment& segment = *members_[m].segment;
        if (segment.streamIndex != packet->stream_index) continue;
        if (cuts[m].take(placeOf(*packet, segment.stream().timeBase)) && use) use(members_[m], *packet);
      }
    }
  }

  static bool finished(std::vector<SegmentCut>& cuts) {
    for (SegmentCut& cut : cuts) cut.finish();
    return std::all_of(cuts.begin(), cuts.end(), [](const SegmentCut& cut) { return cut.exact(); });
  }

  const PlacedSpan* span_;
  std::vector<Member> members_;
  std::vector<int> streams_;
  int seekStream_ = -1;
};

}  // namespace

bool copyComposition(const Composition& composition, const std::filesystem::path& output,
                     IndexPlacement index) {
  if (!copyable(composition)) return false;
  std::vector<SpanCopy> spans;
  for (const PlacedSpan& span : composition.spans()) {
    if (span.lengthMs() > 0) spans.emplace_back(composition, span);
  }
  // Decided before anything is written: a cut that is not exact is found at once, not
  // after the spans before it have been copied.
  for (const SpanCopy& span : spans) {
    if (!span.cutsExactly()) return false;
  }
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
  for (const SpanCopy& span : spans) {
    if (!span.copyInto(outputs, muxer)) return false;
  }
  muxer.finish();
  return true;
}

}  // namespace host

/*
 * Produces a PNG still of a media file's first video stream at a requested time. thumbnail opens
 * the input, finds that stream, reads its clockwise turn from the display matrix and clamps the
 * time. frameNear then decodes forward from shortly before the target and picks the frame on
 * screen at it. The frame's width is corrected for non-square pixels and sized upright by
 * fileThumbnailSize. toImage scales it into a QImage in its stored orientation, and the image is
 * then turned and encoded.
 */
#include "host/file_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QTransform>

#include "host/capture_error.h"
#include "host/capture_messages.h"
#include "host/linux/ff_decoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "host/thumbnail_png.h"

namespace host {
namespace {

// The tolerance in microseconds, the unit of the file's timeline in frameNear.
constexpr std::int64_t kToleranceUs = kThumbnailToleranceMs * 1000;

// The clockwise turn, 0, 90, 180 or 270 degrees, that shows the stream upright.
int uprightTurn(const AVStream& stream) {
  const auto* matrix = reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (matrix == nullptr) return 0;
  const double counterClockwise = av_display_rotation_get(matrix);
  if (std::isnan(counterClockwise)) return 0;
  // av_display_rotation_get reports a counter-clockwise angle, so it is negated and rounded to the
  // nearest quarter turn: 90 counter-clockwise gives -1.
  const int quarterTurns = static_cast<int>(std::lround(-counterClockwise / 90.0));
  // C++ % keeps the sign, so adding 4 before the second % brings -1 to 3, which is 270 degrees
  // clockwise.
  return ((quarterTurns % 4) + 4) % 4 * 90;
}

// Reads `stream` from shortly before `targetUs` (microseconds in the file's timeline) and
// returns the frame on screen then. A frame that starts after the tolerance has run out
// loses to the one before it, which is still showing at the target.
ff::FramePtr frameNear(ff::Input& input, const ff::StreamInfo& stream, std::int64_t targetUs) {
  const AVFormatContext& format = *input.context();
  const AVRational timeBase{stream.timeBase.num, stream.timeBase.den};
  // start_time is in AV_TIME_BASE units (microseconds); every target and frame time is measured
  // from it, with a missing value counting as 0.
  const std::int64_t startUs = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
  const std::int64_t earliestUs = targetUs - kToleranceUs;
  input.selectStreams({stream.index});
  // Seeking happens only when the earliest acceptable time lies after the start; a target within
  // the tolerance of the start decodes from the beginning.
  if (earliestUs > 0) input.seek(stream.index, startUs + earliestUs);

  ff::Decoder decoder = ff::Decoder::open(stream);
  ff::PacketPtr packet = ff::allocatePacket();
  ff::FramePtr frame = ff::allocateFrame();
  ff::FramePtr previous;
  // True once `frame` settles the choice.
  const auto decides = [&] {
    // A frame with no timestamp at all is taken as being at earliestUs, so it settles the choice
    // at once.
    const std::int64_t timestamp =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const std::int64_t atUs =
        timestamp == AV_NOPTS_VALUE ? earliestUs : av_rescale_q(timestamp, timeBase, AV_TIME_BASE_Q) - startUs;
    if (atUs >= earliestUs) return true;
    // A frame before the window is kept as the candidate still on screen, and a fresh frame takes
    // its place so the next receive cannot overwrite it.
    previous = std::exchange(frame, ff::allocateFrame());
    return false;
  };
  const auto chosen = [&]() -> ff::FramePtr {
    const std::int64_t timestamp = frame->best_effort_timestamp;
    // The first frame at or after earliestUs is late when it starts beyond targetUs plus the
    // tolerance; then the kept earlier frame, which is still showing at the target, wins.
    const bool late = timestamp != AV_NOPTS_VALUE &&
                      av_rescale_q(timestamp, timeBase, AV_TIME_BASE_Q) - startUs > targetUs + kToleranceUs;
    return late && previous ? std::move(previous) : std::move(frame);
  };

  bool more = true;
  while (more) {
    more = input.read(*packet);
    if (more && packet->stream_index != stream.index) continue;
    // At the end of input nullptr drains the decoder, so frames it still holds come out before the
    // loop stops.
    decoder.send(more ? packet.get() : nullptr);
    while (decoder.receive(*frame)) {
      if (decides()) return chosen();
      av_frame_unref(frame.get());
    }
  }
  // The last frame shows until the file ends.
  const std::int64_t durationUs = input.info()->durationUs;
  // Input ran out before any frame reached earliestUs: the last frame read is returned when the
  // target lies within the duration plus the tolerance, or the duration is unknown (0).
  if (previous && (durationUs == 0 || targetUs <= durationUs + kToleranceUs)) return previous;
  throw CaptureError(messages::noFrameAt(input.info()->path.string(), targetUs / 1000));
}

// `frame` scaled to `size` (before the turn) as a QImage.
QImage toImage(const AVFrame& frame, const QSize& size) {
  // SWS_AREA converts and scales in one pass; on a little-endian machine BGRA bytes have the
  // memory layout of Format_RGB32.
  ff::ScalerPtr scaler(sws_getContext(frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), size.width(),
                                      size.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr,
                                      nullptr));
  if (!scaler) throw ff::Error("Cannot convert the frame's pixel format");
  QImage image(size, QImage::Format_RGB32);
  // A null image means its memory could not be had, for example for an enormous size.
  if (image.isNull()) throw CaptureError(std::string(messages::kCouldNotEncodeThumbnail));
  // One packed plane, written with QImage's own stride, which may include row padding.
  std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  ff::check(sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides),
            "Cannot convert the frame");
  return image;
}

}  // namespace

QSize fileThumbnailSize(const QSize& upright, std::int64_t maxWidth) {
  // Never upscales, and a maxWidth of 0 or less means no limit; 1920 × 1080 at 320 gives 1080 ×
  // 320 / 1920 = 180, so 320 × 180.
  if (maxWidth <= 0 || upright.width() <= maxWidth) return upright;
  const double height = double(upright.height()) * double(maxWidth) / upright.width();
  return QSize(static_cast<int>(maxWidth), std::max(1, static_cast<int>(std::lround(height))));
}

engine::ByteBuffer MediaFileThumbnails::thumbnail(const FileThumbnailRequest& request) {
  ff::Input input = ff::Input::open(request.path);
  const auto& streams = input.info()->streams;
  const auto video = std::find_if(streams.begin(), streams.end(), [](const ff::StreamInfo& s) {
    return s.kind == ff::MediaKind::video;
  });
  if (video == streams.end()) throw CaptureError(messages::noVideoTrack(request.path));
  const int turn = uprightTurn(*input.context()->streams[video->index]);
  // Far beyond any file's length, and safe from overflow in microseconds.
  constexpr std::int64_t kLimitMs = std::int64_t{1} << 40;
  // 2^40 ms is about 1.1 × 10^15 µs after the × 1000, far inside int64.
  const std::int64_t atMs = std::clamp(request.atMs, -kLimitMs, kLimitMs);
  const ff::FramePtr frame = frameNear(input, *video, atMs * 1000);

  // Non-square pixels are shown at their display width.
  const AVRational aspect = frame->sample_aspect_ratio;
  // 720 × 576 with a sample aspect of 16:15 shows 720 × 16 / 15 = 768 wide.
  const int displayWidth =
      aspect.num > 0 && aspect.den > 0
          ? std::max(1, static_cast<int>(std::lround(double(frame->width) * aspect.num / aspect.den)))
          : frame->width;
  const bool sideways = turn == 90 || turn == 270;
  const QSize stored(displayWidth, frame->height);
  // Sizing is done upright so that maxWidth limits the shown width. A stored 1920 × 1080 turned 90
  // is upright 1080 × 1920; at 360 that gives 360 × 640. It is scaled to 640 × 360 and then turned
  // to 360 × 640.
  const QSize upright = fileThumbnailSize(sideways ? stored.transposed() : stored, request.maxWidth);
  QImage image = toImage(*frame, sideways ? upright.transposed() : upright);
  // In Qt's y-down coordinates a positive angle turns the image clockwise, matching uprightTurn.
  if (turn != 0) image = image.transformed(QTransform().rotate(turn));
  return encodePng(image);
}

}  // namespace host

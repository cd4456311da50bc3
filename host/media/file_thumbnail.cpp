#include "host/media/file_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <optional>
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

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_decoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_image.h"
#include "host/linux/ff_input.h"
#include "host/media/thumbnail_png.h"

namespace host {
namespace {

constexpr std::int64_t kToleranceUs = kThumbnailToleranceMs * 1000;

// One of the semaphore's turns, waited for and held for the holder's lifetime.
template <typename Semaphore>
class HeldTurn {
 public:
  explicit HeldTurn(Semaphore& turns) : turns_(turns) { turns_.acquire(); }
  ~HeldTurn() { turns_.release(); }
  HeldTurn(const HeldTurn&) = delete;
  HeldTurn& operator=(const HeldTurn&) = delete;

 private:
  Semaphore& turns_;
};

// The clockwise turn, 0, 90, 180 or 270 degrees, that shows the stream upright.
int uprightTurn(const AVStream& stream) {
  const auto* matrix = reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (matrix == nullptr) return 0;
  const double counterClockwise = av_display_rotation_get(matrix);
  if (std::isnan(counterClockwise)) return 0;
  const int quarterTurns = static_cast<int>(std::lround(-counterClockwise / 90.0));
  return ((quarterTurns % 4) + 4) % 4 * 90;
}

// Reads `stream` from shortly before `targetUs` (microseconds in the file's timeline) and
// returns the first frame within the tolerance. When the first frame after the window's
// start lies beyond its end, the frame before it wins: that one is on screen at the target.
ff::FramePtr frameNear(ff::Input& input, const ff::StreamInfo& stream, std::int64_t targetUs) {
  const AVFormatContext& format = *input.context();
  const AVRational timeBase{stream.timeBase.num, stream.timeBase.den};
  const std::int64_t startUs = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
  const std::int64_t earliestUs = targetUs - kToleranceUs;
  input.selectStreams({stream.index});
  if (earliestUs > 0) input.seek(stream.index, startUs + earliestUs);

  // One thread: the pool already decodes several thumbnails at once, and FFmpeg's own choice
  // starts a thread per core for each, every one with a copy of the decoder and its frames.
  ff::Decoder decoder = ff::Decoder::open(stream, 1);
  ff::PacketPtr packet = ff::allocatePacket();
  ff::FramePtr frame = ff::allocateFrame();
  ff::FramePtr previous;  // the latest frame before the tolerance window: on screen so far
  // Where a frame lies in the file's timeline; nothing when it carries no time.
  const auto timeOf = [&](const AVFrame& decoded) -> std::optional<std::int64_t> {
    const std::int64_t timestamp = decoded.best_effort_timestamp != AV_NOPTS_VALUE
                                       ? decoded.best_effort_timestamp
                                       : decoded.pts;
    if (timestamp == AV_NOPTS_VALUE) return std::nullopt;
    return av_rescale_q(timestamp, timeBase, AV_TIME_BASE_Q) - startUs;
  };

  bool more = true;
  while (more) {
    more = input.read(*packet);
    if (more && packet->stream_index != stream.index) continue;
    decoder.send(more ? packet.get() : nullptr);
    while (decoder.receive(*frame)) {
      const std::optional<std::int64_t> atUs = timeOf(*frame);
      if (atUs && *atUs < earliestUs) {
        previous = std::exchange(frame, ff::allocateFrame());
        continue;
      }
      if (atUs && *atUs > targetUs + kToleranceUs && previous) return previous;
      return frame;
    }
  }
  // The last frame shows until the file ends.
  const std::int64_t durationUs = input.info()->durationUs;
  if (previous && (durationUs == 0 || targetUs <= durationUs + kToleranceUs)) return previous;
  throw CaptureError(messages::noFrameAt(input.info()->path.string(), targetUs / 1000));
}

// `frame` scaled to `size` (before the turn) as a QImage.
QImage toImage(const AVFrame& frame, const QSize& size) {
  ff::ScalerPtr scaler(sws_getContext(frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), size.width(),
                                      size.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr,
                                      nullptr));
  if (!scaler) throw ff::Error("Cannot convert the frame's pixel format");
  // Not a plain QImage: swscale writes past the last pixel of rows of most widths.
  QImage image = ff::paddedImage(size);
  if (image.isNull()) throw CaptureError(std::string(messages::kCouldNotEncodeThumbnail));
  std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  ff::check(sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides),
            "Cannot convert the frame");
  return image;
}

}  // namespace

QSize fileThumbnailSize(const QSize& upright, std::int64_t maxWidth) {
  if (maxWidth <= 0 || upright.width() <= maxWidth) return upright;
  const double height = double(upright.height()) * double(maxWidth) / upright.width();
  return QSize(static_cast<int>(maxWidth), std::max(1, static_cast<int>(std::lround(height))));
}

engine::ByteBuffer MediaFileThumbnails::thumbnail(const FileThumbnailRequest& request) {
  const HeldTurn decoding(turns_);
  ff::Input input = ff::Input::open(request.path);
  const auto& streams = input.info()->streams;
  const auto video = std::find_if(streams.begin(), streams.end(), [](const ff::StreamInfo& s) {
    return s.kind == ff::MediaKind::video;
  });
  if (video == streams.end()) throw CaptureError(messages::noVideoTrack(request.path));
  const int turn = uprightTurn(*input.context()->streams[video->index]);
  // Far beyond any file's length, and safe from overflow in microseconds.
  constexpr std::int64_t kLimitMs = std::int64_t{1} << 40;
  const std::int64_t atMs = std::clamp(request.atMs, -kLimitMs, kLimitMs);
  const ff::FramePtr frame = frameNear(input, *video, atMs * 1000);

  // Non-square pixels are shown at their display width.
  const AVRational aspect = frame->sample_aspect_ratio;
  const int displayWidth =
      aspect.num > 0 && aspect.den > 0
          ? std::max(1, static_cast<int>(std::lround(double(frame->width) * aspect.num / aspect.den)))
          : frame->width;
  const bool sideways = turn == 90 || turn == 270;
  const QSize stored(displayWidth, frame->height);
  const QSize upright = fileThumbnailSize(sideways ? stored.transposed() : stored, request.maxWidth);
  QImage image = toImage(*frame, sideways ? upright.transposed() : upright);
  if (turn != 0) image = image.transformed(QTransform().rotate(turn));
  return encodePng(image);
}

}  // namespace host

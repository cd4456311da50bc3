#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include "host/linux/ff_error.h"
#include "host/recorder/screen_source.h"

namespace host {
namespace {

class ScreenGrabber final : public ScreenSource {
 public:
  explicit ScreenGrabber(ff::InputContextPtr input)
      : input_(std::move(input)), packet_(ff::allocatePacket()) {}

  std::optional<ScreenPicture> next() override {
    av_packet_unref(packet_.get());
    // The grabber keeps its own schedule: each read is the next interval.
    const std::int64_t interval = reads_++;
    const int result = av_read_frame(input_.get(), packet_.get());
    if (result == AVERROR(EAGAIN)) return std::nullopt;  // nothing grabbed in this interval
    ff::check(result, "Cannot capture the screen");
    // The grabber pads its pictures only when it reads them through shared memory; growing
    // by nothing copies one that lacks the padding into memory that has it.
    ff::check(av_grow_packet(packet_.get(), 0), "Cannot read the screen's pictures");
    const AVCodecParameters& source = *input_->streams[0]->codecpar;
    const auto format = static_cast<AVPixelFormat>(source.format);
    // A short grab (the window shrank) is passed over; the next interval brings another.
    if (packet_->size < av_image_get_buffer_size(format, source.width, source.height, 1)) {
      return std::nullopt;
    }
    int lines[4];
    ff::check(av_image_fill_linesizes(lines, format, source.width),
              "Cannot read the screen's pictures");
    return ScreenPicture{packet_->data, lines[0], source.width, source.height, format, interval,
                         packet_->pts};
  }

 private:
  ff::InputContextPtr input_;
  ff::PacketPtr packet_;  // holds the last grab
  std::int64_t reads_ = 0;
};

}  // namespace

std::unique_ptr<ScreenSource> openScreenGrabber(const ScreenArea& area, int framesPerSecond) {
  return std::make_unique<ScreenGrabber>(openScreenInput(area, framesPerSecond));
}

}  // namespace host

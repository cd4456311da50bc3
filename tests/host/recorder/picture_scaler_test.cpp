#include "host/recorder/picture_scaler.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "host/linux/ff_handles.h"
#include "host/linux/ff_image.h"
#include "host/recorder/screen_source.h"

namespace host {
namespace {

// A red BGR0 picture followed by exactly the padding its sources promise, then a page that
// may not be touched: a read past the padding ends the test.
class GuardedPicture {
 public:
  GuardedPicture(int width, int height) : width_(width), height_(height) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t used = bytes() + ff::kReadPadding;
    mapped_ = (used + page - 1) / page * page + page;
    void* memory = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) std::abort();
    base_ = static_cast<std::uint8_t*>(memory);
    ::mprotect(base_ + mapped_ - page, page, PROT_NONE);
    pixels_ = base_ + mapped_ - page - used;
    for (std::size_t i = 0; i < bytes(); i += 4) {
      pixels_[i] = 0;        // blue
      pixels_[i + 1] = 0;    // green
      pixels_[i + 2] = 255;  // red
      pixels_[i + 3] = 0;
    }
  }
  ~GuardedPicture() { ::munmap(base_, mapped_); }
  GuardedPicture(const GuardedPicture&) = delete;
  GuardedPicture& operator=(const GuardedPicture&) = delete;

  ScreenPicture picture() const {
    return {pixels_, width_ * 4, width_, height_, AV_PIX_FMT_BGR0, 0, 0};
  }

 private:
  std::size_t bytes() const { return static_cast<std::size_t>(width_) * height_ * 4; }

  int width_;
  int height_;
  std::size_t mapped_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* pixels_ = nullptr;
};

ff::FramePtr recordedFrame(PixelSize size) {
  ff::FramePtr frame = ff::allocateFrame();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = size.width;
  frame->height = size.height;
  EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  return frame;
}

int lumaAt(const AVFrame& frame, int x, int y) { return frame.data[0][y * frame.linesize[0] + x]; }
int redDifferenceAt(const AVFrame& frame, int x, int y) {
  return frame.data[2][y / 2 * frame.linesize[2] + x / 2];
}

// Pixels of `frame` outside `place` that are not black, described for the failure message.
std::string notBlackBeside(const AVFrame& frame, const PixelRect& place) {
  std::string found;
  for (int y = 0; y < frame.height && found.size() < 200; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y &&
                          y < place.y + place.height;
      if (inside) continue;
      if (lumaAt(frame, x, y) != 16 || redDifferenceAt(frame, x, y) != 128) {
        found += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        break;
      }
    }
  }
  return found;
}

bool isRed(const AVFrame& frame, int x, int y) {
  return std::abs(lumaAt(frame, x, y) - 81) < 12 && std::abs(redDifferenceAt(frame, x, y) - 240) < 12;
}

struct Sizes {
  int width;
  int height;
};
// Widths that are no multiple of the scaler's vector step, and a few around one that is.
constexpr Sizes kOddSizes[] = {{1, 1},     {17, 9},    {298, 200}, {299, 200}, {300, 200},
                               {301, 200}, {302, 200}, {641, 361}, {640, 3}};

TEST(PictureScaler, OddSizesFillTheFrameAndReadNoFurtherThanTheirPadding) {
  const PixelSize frameSize{640, 360};
  for (const Sizes& size : kOddSizes) {
    PictureScaler scaler(frameSize);
    const GuardedPicture grabbed(size.width, size.height);
    ff::FramePtr frame = recordedFrame(frameSize);
    scaler.scale(grabbed.picture(), *frame);
    // The far corner's colour is swscale's own business at odd sizes: its luma is not.
    EXPECT_TRUE(isRed(*frame, 320, 180)) << size.width << "x" << size.height;
    EXPECT_NEAR(lumaAt(*frame, 0, 0), lumaAt(*frame, 639, 359), 2) << size.width << "x" << size.height;
  }
}

TEST(PictureScaler, OddSizesAfterTheFirstAreFittedOnBlackWithNothingBesideThem) {
  // A window recorded at 640 × 360 and then resized to each size in turn.
  const PixelSize frameSize{640, 360};
  PictureScaler scaler(frameSize);
  const GuardedPicture first(640, 360);
  ff::FramePtr frame = recordedFrame(frameSize);
  scaler.scale(first.picture(), *frame);
  for (const Sizes& size : kOddSizes) {
    const GuardedPicture resized(size.width, size.height);
    const PixelRect place = fittedInto({size.width, size.height}, frameSize);
    scaler.scale(resized.picture(), *frame);
    EXPECT_EQ(notBlackBeside(*frame, place), "") << size.width << "x" << size.height;
    EXPECT_TRUE(isRed(*frame, static_cast<int>(place.x + place.width / 2),
                      static_cast<int>(place.y + place.height / 2)))
        << size.width << "x" << size.height;
  }
}

}  // namespace
}  // namespace host

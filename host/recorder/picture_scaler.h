#pragma once

#include <optional>

#include "host/desktop/pixel_size.h"
#include "host/linux/ff_handles.h"

struct AVFrame;

// Grabbed pictures scaled into the recorded frame. The first picture's size is the one
// the frame was made for, and every picture of that size fills the frame; a picture of
// another size (a window resized while it is recorded) is fitted whole and centred, with
// black beside it. One thread at a time.
namespace host {

struct ScreenPicture;

class PictureScaler {
 public:
  explicit PictureScaler(PixelSize frame) : frame_(frame) {}

  // Writes `picture` into `into`, a writable yuv420p picture of the frame's size that
  // FFmpeg allocated (av_frame_get_buffer). Throws ff::Error.
  void scale(const ScreenPicture& picture, AVFrame& into);

 private:
  // A fitted picture is scaled into a frame of its own first: swscale writes past the last
  // pixel of a row, which in `into` would land on the black beside the picture.
  void fitInto(const PixelRect& place, AVFrame& into);

  const PixelSize frame_;
  std::optional<PixelSize> filling_;  // the size of the first picture
  ff::ScalerPtr scaler_;              // kept while the pictures' size stays
  ff::FramePtr fitted_;               // a fitted picture, kept while its size stays
};

}  // namespace host

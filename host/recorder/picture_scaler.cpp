/*
 * Scales each grabbed picture into the yuv420p frame with swscale. The first picture's size is
 * remembered as the one that fills the frame. A picture of any other size gets a place from
 * fittedInto, is scaled into the separate frame fitted_, and fitInto then blackens the output and
 * copies the scaled picture to that place. The swscale context and fitted_ are reused while the
 * sizes stay the same.
 */
#include "host/recorder/picture_scaler.h"

#include <cstddef>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "host/linux/ff_error.h"
#include "host/recorder/screen_source.h"

namespace host {

void PictureScaler::scale(const ScreenPicture& picture, AVFrame& into) {
  const PixelSize size{picture.width, picture.height};
  // Set once; later pictures never change it.
  if (!filling_) filling_ = size;
  // With a 1280x720 frame, a first picture of 1920x1080 fills it. A later 1000x1000 picture is
  // fitted, and the place is then tested again to see whether it fills.
  const PixelRect place = size == *filling_ ? PixelRect{0, 0, frame_.width, frame_.height}
                                            : fittedInto(size, frame_);
  const bool fills = place.width == frame_.width && place.height == frame_.height;
  const auto format = static_cast<AVPixelFormat>(picture.pixelFormat);
  // The cached context is kept while nothing changed, and made anew when the size did.
  scaler_.reset(ff::checkAllocated(
      sws_getCachedContext(scaler_.release(), picture.width, picture.height, format,
                           static_cast<int>(place.width), static_cast<int>(place.height),
                           AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr),
      "a scaler"));
  // Reallocated only when the fitted size changes.
  if (!fills && (!fitted_ || fitted_->width != place.width || fitted_->height != place.height)) {
    fitted_ = ff::allocateFrame();
    fitted_->format = AV_PIX_FMT_YUV420P;
    fitted_->width = static_cast<int>(place.width);
    fitted_->height = static_cast<int>(place.height);
    ff::check(av_frame_get_buffer(fitted_.get(), 0), "Cannot allocate a picture");
  }
  AVFrame& target = fills ? into : *fitted_;
  std::uint8_t* source[4];
  int sourceLines[4];
  // Alignment 1 assumes packed rows. The first plane's stride is then replaced with the picture's
  // own bytesPerLine, which may include padding.
  av_image_fill_arrays(source, sourceLines, picture.pixels, format, picture.width,
                       picture.height, 1);
  sourceLines[0] = picture.bytesPerLine;
  ff::check(sws_scale(scaler_.get(), source, sourceLines, 0, picture.height, target.data,
                      target.linesize),
            "Cannot scale a picture");
  if (!fills) fitInto(place, into);
}

void PictureScaler::fitInto(const PixelRect& place, AVFrame& into) {
  std::uint8_t* planes[4] = {into.data[0], into.data[1], into.data[2], into.data[3]};
  const std::ptrdiff_t lines[4] = {into.linesize[0], into.linesize[1], into.linesize[2],
                                   into.linesize[3]};
  // The whole frame is cleared to limited-range black each time, since `into` may hold an earlier
  // picture.
  ff::check(av_image_fill_black(planes, lines, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG,
                                frame_.width, frame_.height),
            "Cannot clear a picture");
  // Offsets are even: the colour planes have half the rows and columns.
  planes[0] += place.y * into.linesize[0] + place.x;
  // The colour planes take half the offsets in both directions.
  planes[1] += place.y / 2 * into.linesize[1] + place.x / 2;
  planes[2] += place.y / 2 * into.linesize[2] + place.x / 2;
  av_image_copy(planes, into.linesize, const_cast<const std::uint8_t**>(fitted_->data),
                fitted_->linesize, AV_PIX_FMT_YUV420P, fitted_->width, fitted_->height);
}

}  // namespace host

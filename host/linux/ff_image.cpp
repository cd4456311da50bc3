/*
 * Makes RGB32 QImages over an FFmpeg BGR0 frame's buffer, so their rows are aligned and padded as
 * in FFmpeg frames. Each image owns the frame it wraps.
 */
#include "host/linux/ff_image.h"

#include <bit>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "host/linux/ff_handles.h"

namespace host::ff {
namespace {

static_assert(kReadPadding >= AV_INPUT_BUFFER_PADDING_SIZE);
// "bgr0" is QImage::Format_RGB32 only in little-endian memory.
static_assert(std::endian::native == std::endian::little);

constexpr int kRowAlignment = 64;

void freeFrame(void* frame) {
  auto* owned = static_cast<AVFrame*>(frame);
  av_frame_free(&owned);
}

}  // namespace

QImage paddedImage(QSize size) {
  if (size.isEmpty()) return {};
  FramePtr frame(av_frame_alloc());
  if (!frame) return {};
  frame->format = AV_PIX_FMT_BGR0;
  frame->width = size.width();
  frame->height = size.height();
  if (av_frame_get_buffer(frame.get(), kRowAlignment) < 0) return {};
  // Ownership passes to the QImage, which calls freeFrame on its last copy. The earlier failures
  // return while frame still frees itself.
  AVFrame* owner = frame.release();
  return QImage(owner->data[0], size.width(), size.height(), owner->linesize[0],
                QImage::Format_RGB32, &freeFrame, owner);
}

}  // namespace host::ff

/*
 * Runs libmpv's software render API on a dedicated thread. The update callback and setTarget only
 * set flags under mutex_ and notify wake_. run waits for a flag, snapshots the size and
 * generation, and drops the lock while calling into libmpv, so those callers never wait on
 * rendering. The destructor unregisters the callback, stops and joins the thread, then frees the
 * context.
 */
#include "host/linux/mpv_renderer.h"

#include <mpv/render.h>

#include "host/linux/ff_image.h"
#include "host/linux/mpv_client.h"

namespace host::mpv {

void RenderContextDeleter::operator()(mpv_render_context* context) const noexcept {
  mpv_render_context_free(context);
}

SoftwareRenderer::SoftwareRenderer(Client& client, FrameSink sink) : sink_(std::move(sink)) {
  // A writable array because render parameters take non-const data pointers.
  char apiType[] = MPV_RENDER_API_TYPE_SW;
  mpv_render_param parameters[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                   {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context* context = nullptr;
  check(mpv_render_context_create(&context, client.handle(), parameters),
        "mpv_render_context_create");
  context_.reset(context);
  // Registered with `this`; the destructor removes it first, so onUpdate cannot reach a dying
  // object.
  mpv_render_context_set_update_callback(context_.get(), &SoftwareRenderer::onUpdate, this);
  thread_ = std::thread([this] { run(); });
}

SoftwareRenderer::~SoftwareRenderer() {
  mpv_render_context_set_update_callback(context_.get(), nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // Freed only after the join, because run uses the context without holding the lock.
  context_.reset();
}

void SoftwareRenderer::setTarget(QSize size, std::uint64_t generation) {
  {
    std::lock_guard lock(mutex_);
    // Only a change of size forces a redraw; a new generation alone waits for the next frame. The
    // OR keeps a redraw that has not been serviced yet.
    redrawPending_ = redrawPending_ || size != size_;
    size_ = size;
    generation_ = generation;
  }
  wake_.notify_one();
}

// Called on the core's threads; it must not call into libmpv.
void SoftwareRenderer::onUpdate(void* self) {
  auto* renderer = static_cast<SoftwareRenderer*>(self);
  {
    std::lock_guard lock(renderer->mutex_);
    renderer->updatePending_ = true;
  }
  renderer->wake_.notify_one();
}

void SoftwareRenderer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || updatePending_ || redrawPending_; });
    if (stopping_) return;
    const bool redraw = redrawPending_;
    // Cleared before unlocking. An update that arrives during rendering sets its flag again, so
    // the loop runs once more.
    updatePending_ = redrawPending_ = false;
    const QSize size = size_;
    const std::uint64_t generation = generation_;
    lock.unlock();
    // Called on every wakeup; only the FRAME bit, or a pending redraw, leads to drawing.
    const bool newFrame = (mpv_render_context_update(context_.get()) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (newFrame || redraw) draw(size, generation);
    lock.lock();
  }
}

void SoftwareRenderer::draw(QSize size, std::uint64_t generation) {
  if (size.isEmpty()) {
    // Nobody looks; the frame still has to be taken so that playback goes on.
    int skip = 1;
    mpv_render_param parameters[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(context_.get(), parameters);
    return;
  }
  // libmpv converts with swscale, straight into the frame where its rows are aligned.
  QImage frame = ff::paddedImage(size);
  // A null image means allocation failed, and the frame is dropped without a word.
  if (frame.isNull()) return;
  int dimensions[2] = {size.width(), size.height()};
  char format[] = "bgr0";  // QImage::Format_RGB32 in little-endian memory order
  // Taken from the image, since padded rows can be wider than width times 4 bytes.
  std::size_t stride = static_cast<std::size_t>(frame.bytesPerLine());
  mpv_render_param parameters[] = {{MPV_RENDER_PARAM_SW_SIZE, dimensions},
                                   {MPV_RENDER_PARAM_SW_FORMAT, format},
                                   {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                   {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                   {MPV_RENDER_PARAM_INVALID, nullptr}};
  // Before any video is configured there is nothing to draw; that is not a failure.
  if (mpv_render_context_render(context_.get(), parameters) < 0) return;
  // Stamped with the generation snapshotted before drawing, even if setTarget has changed it
  // since.
  sink_(std::move(frame), generation);
}

}  // namespace host::mpv

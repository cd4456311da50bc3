#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QImage>
#include <QSize>

struct mpv_render_context;

namespace host::mpv {

class Client;

struct RenderContextDeleter {
  void operator()(mpv_render_context* context) const noexcept;
};
using RenderContextPtr = std::unique_ptr<mpv_render_context, RenderContextDeleter>;

// Draws the core's video into memory images on a thread of its own, with libmpv's
// software renderer (no GPU needed). Every frame the core presents is drawn, so playback
// never waits on a display; frames are drawn at the target size, or skipped while the
// target is empty.
class SoftwareRenderer {
 public:
  // A drawn frame (RGB32, the video fitted to the target size on black) and the
  // generation that was current when drawing began. Called on the render thread.
  using FrameSink = std::function<void(QImage frame, std::uint64_t generation)>;

  // Must be made before the core loads anything with video. `client` must outlive it.
  SoftwareRenderer(Client& client, FrameSink sink);
  // Stops the render thread and frees the render context (video turns off).
  ~SoftwareRenderer();
  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

  // Size in pixels of the frames to draw, and the generation to stamp them with; a new
  // size draws the current frame again at once. Any thread.
  void setTarget(QSize size, std::uint64_t generation);

 private:
  static void onUpdate(void* self);
  void run();
  void draw(QSize size, std::uint64_t generation);

  RenderContextPtr context_;
  const FrameSink sink_;

  // Guarded by `mutex_`.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool updatePending_ = false;
  bool redrawPending_ = false;
  bool stopping_ = false;
  QSize size_;
  std::uint64_t generation_ = 0;

  // Last: starts when everything above is ready.
  std::thread thread_;
};

}  // namespace host::mpv

// The rows of the host's own windows and the desktop: "cameraOverlay", "annotate",
// "cleanDesktop" and "selectRegion".
#include "host/bridge/capture_bridge.h"

#include "engine/threads.h"
#include "host/bridge/capture_replies.h"
#include "host/bridge/channel_arguments.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {

void CaptureBridge::cameraOverlay(const engine::Value& arguments, engine::MethodResult& result) {
  const auto on = arguments::cameraOverlayOn(arguments);
  // Unlike "annotate" and "cleanDesktop", a missing or non-boolean "on" is refused with bad_args
  // here, not read as off.
  if (!on) return replies::badArgs(result, messages::kCameraOverlayNeedsOn);
  // Turning off is handled before the service and permission checks, so it succeeds even on a host
  // without a camera bubble, or before any bubble was made.
  if (!*on) {
    // The bubble is kept, hidden, for the next time.
    if (cameraOverlay_) cameraOverlay_->hide();
    return result.success();
  }
  if (!services_.permissions || !services_.makeCameraBubble) {
    return replies::unavailable(result, "cameraOverlay");
  }
  // Permission is checked on every show, including when a bubble from an earlier call already
  // exists.
  if (!services_.permissions->cameraAuthorized()) {
    return result.error(error_code::kCameraDenied,
                        std::string(messages::kCameraPermissionNotGranted));
  }
  // The bubble is made once and reused by later shows, until a failed show drops it.
  if (!cameraOverlay_) cameraOverlay_ = services_.makeCameraBubble();
  try {
    cameraOverlay_->show();
  } catch (...) {
    // The next call builds a new bubble.
    cameraOverlay_.reset();
    return replies::failure(result, error_code::kCameraFailed, std::current_exception());
  }
  result.success();
}

void CaptureBridge::annotate(const engine::Value& arguments, engine::MethodResult& result) {
  // Turning off closes and drops the overlay, so the next "on" builds a fresh one; the camera
  // bubble, by contrast, is only hidden.
  if (!arguments::switchedOn(arguments)) {
    if (annotateOverlay_) annotateOverlay_->close();
    annotateOverlay_.reset();
    return result.success();
  }
  if (!services_.makeAnnotateOverlay) return replies::unavailable(result, "annotate");
  if (!annotateOverlay_) {
    // The dismiss callback holds a QPointer, so an overlay that outlives the bridge calls nothing.
    annotateOverlay_ = services_.makeAnnotateOverlay(
        [self = QPointer<CaptureBridge>(this)] { if (self) self->dismissAnnotateOverlay(); });
  }
  annotateOverlay_->present();
  result.success();
}

void CaptureBridge::dismissAnnotateOverlay() {
  // The overlay is still running the Escape that called us: it is destroyed only once
  // that has returned.
  std::shared_ptr<AnnotateOverlay> dismissed(std::move(annotateOverlay_));
  // The empty task holds the last reference, so the overlay is freed only when the main loop runs
  // that task and drops it.
  engine::postToMain([dismissed] {});
  sendAnnotateDismissed();
}

void CaptureBridge::cleanDesktop(const engine::Value& arguments, engine::MethodResult& result) {
  // The service check comes before the switch, so without the service even a request to restore
  // answers unavailable.
  if (!services_.cleanDesktop) return replies::unavailable(result, "cleanDesktop");
  if (!arguments::switchedOn(arguments)) {
    services_.cleanDesktop->restore();
    return result.success();
  }
  try {
    services_.cleanDesktop->engage();
  } catch (...) {
    return replies::failure(result, error_code::kCleanDesktopFailed, std::current_exception());
  }
  result.success();
}

void CaptureBridge::selectRegion(const engine::Value&, engine::MethodResult& result) {
  if (!services_.makeRegionPicker) return replies::unavailable(result, "selectRegion");
  // The picker is made once and kept for later picks.
  if (!regionPicker_) regionPicker_ = services_.makeRegionPicker();
  // The result is moved into a shared_ptr so the copyable callback can carry it; the reply is sent
  // only when the picker reports, and no region answers a default value through pickedRegion.
  regionPicker_->pick([reply = std::make_shared<engine::MethodResult>(std::move(result))](
                          std::optional<PickedRegion> region) {
    reply->success(replies::pickedRegion(region));
  });
}

}  // namespace host

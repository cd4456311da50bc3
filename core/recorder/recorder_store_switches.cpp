#include "core/recorder/recorder_store.h"

#include "base/async.h"

namespace core {

void RecorderStore::toggleMic(bool on) {
  micOn_ = on;
  notifyListeners();
}

void RecorderStore::toggleSystemAudio(bool on) {
  systemAudioOn_ = on;
  syncSystemAudioStandby();
  notifyListeners();
}

void RecorderStore::setPaletteShown(bool shown) {
  paletteShown_ = shown;
  syncSystemAudioStandby();
}

void RecorderStore::syncSystemAudioStandby() {
  const bool wanted = paletteShown_ && selectedSource_ && systemAudioOn_;
  if (wanted == systemAudioStandby_) return;
  systemAudioStandby_ = wanted;
  base::spawn(capture_->setSystemAudioStandby(wanted), "systemAudioStandby");
}

QCoro::Task<void> RecorderStore::toggleCamera(bool on) {
  auto self = shared_from_this();
  error_.reset();
  try {
    if (on && !cameraGranted_) {
      cameraGranted_ = co_await capture_->requestCameraPermission();
      if (!cameraGranted_) {
        error_ = UserMessage(UserMessageCode::cameraDenied);
        notifyListeners();
        co_return;
      }
    }
    co_await capture_->setCameraOverlay(on);
    cameraOn_ = on;
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
  }
  notifyListeners();
}

QCoro::Task<void> RecorderStore::toggleAnnotate(bool on) {
  auto self = shared_from_this();
  const std::uint64_t drawing = drawingGeneration_;
  try {
    co_await capture_->setAnnotate(on);
    if (drawing == drawingGeneration_) {
      annotating_ = on;
    } else if (on) {
      // The recording ended while the sheet was opening; its end closes the sheet too.
      co_await capture_->setAnnotate(false);
    }
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
  }
  notifyListeners();
}

void RecorderStore::endDrawing() {
  ++drawingGeneration_;
  if (!annotating_) return;
  annotating_ = false;
  // Not waited for: the sheet leaves before the host handles whatever is asked next, and
  // closing it cannot fail on the host.
  base::spawn(capture_->setAnnotate(false), "annotate");
}

}  // namespace core

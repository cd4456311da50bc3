/*
 * Implements the recorder store's set-up, permission handling, phase changes and the recorded-time
 * clock. create puts the store behind a shared_ptr because the coroutines take shared_from_this to
 * stay alive across host waits, and the host handlers hold weak pointers to it. init therefore
 * runs only after create. Phase changes go through enterPhase, and permission results go through
 * enterPermissionPhase, which leaves recording and saving untouched. A one-second QTimer, started
 * and stopped through startTicker and stopTicker, drives onTick, which copies recordedMs into
 * elapsed and notifies.
 */
#include "core/recorder/recorder_store.h"

#include <QTimer>

#include "base/async.h"
#include "base/files.h"
#include "base/log.h"
#include "base/user_folders.h"

namespace core {

namespace {

// The period of the shown time, so elapsed can lag recordedMs by up to one interval.
constexpr std::chrono::milliseconds kTickInterval{1000};

}  // namespace

std::string_view recorderPhaseName(RecorderPhase phase) {
  switch (phase) {
    case RecorderPhase::checking: return "checking";
    case RecorderPhase::needsPermission: return "needsPermission";
    case RecorderPhase::idle: return "idle";
    case RecorderPhase::recording: return "recording";
    case RecorderPhase::saving: return "saving";
  }
  // Reached only for a value outside the enumerators, such as a cast integer.
  return "checking";
}

std::shared_ptr<RecorderStore> RecorderStore::create(std::shared_ptr<CaptureChannel> capture,
                                                     std::shared_ptr<PrefsStore> prefs,
                                                     const base::Clock& clock) {
  // Uses new rather than make_shared because the constructor is private.
  return std::shared_ptr<RecorderStore>(
      new RecorderStore(std::move(capture), std::move(prefs), clock));
}

RecorderStore::RecorderStore(std::shared_ptr<CaptureChannel> capture,
                             std::shared_ptr<PrefsStore> prefs, const base::Clock& clock)
    : capture_(std::move(capture)),
      prefs_(std::move(prefs)),
      clock_(clock),
      recordingsDir_(base::recordingsFolder().string()),
      ticker_(std::make_unique<QTimer>()) {
  ticker_->setInterval(kTickInterval);
  // The timer is owned by the store and destroyed with it, so this lambda cannot run after the
  // store is gone.
  QObject::connect(ticker_.get(), &QTimer::timeout, [this] { onTick(); });
}

RecorderStore::~RecorderStore() = default;

void RecorderStore::enterPhase(RecorderPhase phase) {
#ifndef NDEBUG
  // Logs actual changes only, and only in debug builds; the assignment happens either way.
  if (phase != phase_) {
    base::debugLog("recorder: " + std::string(recorderPhaseName(phase_)) + " -> " +
                   std::string(recorderPhaseName(phase)));
  }
#endif
  phase_ = phase;
}

void RecorderStore::enterPermissionPhase(RecorderPhase phase) {
  // A recording keeps its phase: taking it away would leave no way to stop and save it.
  if (phase_ == RecorderPhase::recording || phase_ == RecorderPhase::saving) return;
  enterPhase(phase);
}

void RecorderStore::installHostCallHandlers() {
  // The capture client outlives no store in practice, but its handlers must not keep the
  // store alive or reach a destroyed one.
  std::weak_ptr<RecorderStore> weak = weak_from_this();
  capture_->setOnAnnotateDismissed([weak] {
    if (auto self = weak.lock()) {
      self->annotating_ = false;
      self->notifyListeners();
    }
  });
  capture_->setOnRecordingFailed([weak](std::string code, std::string message) {
    if (auto self = weak.lock()) {
      // A closed window is an ordinary end that is stopped and saved; any other code is handled as
      // a write failure carrying the host's message.
      if (code == kWindowClosedCode) {
        base::spawn(self->recordedWindowClosed(), "recordedWindowClosed");
      } else {
        base::spawn(self->recordingFailed(std::move(message)), "recordingFailed");
      }
    }
  });
  capture_->setOnMicrophoneLost([weak] {
    // microphoneLost and scrapLast10 are synchronous and called directly; the coroutine operations
    // are spawned without being awaited.
    if (auto self = weak.lock()) self->microphoneLost();
  });
  capture_->setHotkeyHandlers(
      [weak] {
        if (auto self = weak.lock()) base::spawn(self->hotkeyToggle(), "hotkeyToggle");
      },
      [weak] {
        if (auto self = weak.lock()) base::spawn(self->pauseToggle(), "hotkeyPause");
      },
      [weak] {
        if (auto self = weak.lock()) self->scrapLast10();
      });
}

QCoro::Task<void> RecorderStore::init() {
  // Holds a strong reference for the whole coroutine, so the store survives every suspension.
  auto self = shared_from_this();
  // Installed before the first host call, so a host call that arrives during the permission query
  // finds its handler.
  installHostCallHandlers();
  try {
    const PermissionState permissions = co_await capture_->permissions();
    screenGranted_ = permissions.screen;
    micGranted_ = permissions.mic;
    cameraGranted_ = permissions.camera;
    if (screenGranted_) {
      // The sources are listed before the phase turns idle. A failure here falls to the catch
      // below with the screen grant already recorded.
      co_await refreshSources();
      enterPermissionPhase(RecorderPhase::idle);
    } else {
      enterPermissionPhase(RecorderPhase::needsPermission);
    }
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
    enterPermissionPhase(RecorderPhase::needsPermission);
  }
  notifyListeners();
  // Runs in every outcome, after the listeners are notified, and is not awaited, so init can end
  // before recovery does.
  base::spawn(recoverLeftoverTakes(), "recoverLeftoverTakes");
}

QCoro::Task<void> RecorderStore::requestPermissions() {
  auto self = shared_from_this();
  // The questions are asked one after the other: a failure of the screen request skips the
  // microphone request and leaves the phase as it was.
  screenGranted_ = co_await capture_->requestScreenPermission();
  micGranted_ = co_await capture_->requestMicPermission();
  if (screenGranted_) {
    co_await refreshSources();
    enterPermissionPhase(RecorderPhase::idle);
  }
  // Notifies even when screen capture is still refused, since the grants may have changed.
  notifyListeners();
}

QCoro::Task<void> RecorderStore::requestMicAccess() {
  auto self = shared_from_this();
  micGranted_ = co_await capture_->requestMicPermission();
  // A refusal leaves micOn_ as it was.
  if (micGranted_) micOn_ = true;
  notifyListeners();
}

QCoro::Task<void> RecorderStore::openScreenRecordingSettings() {
  auto self = shared_from_this();
  co_await capture_->openScreenRecordingSettings();
}

QCoro::Task<void> RecorderStore::relaunch() {
  auto self = shared_from_this();
  co_await capture_->relaunch();
}

void RecorderStore::onTick() {
  elapsed_ = std::chrono::milliseconds(recordedMs());
  notifyListeners();
}

void RecorderStore::startTicker() { ticker_->start(); }  // restarts a running one

void RecorderStore::stopTicker() { ticker_->stop(); }

bool RecorderStore::tickerRunning() const { return ticker_->isActive(); }

std::int64_t RecorderStore::recordedMs() const {
  // Paused, or with no run begun, the time stands at accumulatedMs_. With 12000 accumulated and a
  // run started 2500.7 ms ago, the cast truncates to give 14500.
  if (paused_ || !runStart_) return accumulatedMs_;
  const auto run = std::chrono::duration_cast<std::chrono::milliseconds>(
      clock_.monotonicNow() - *runStart_);
  return accumulatedMs_ + run.count();
}

}  // namespace core

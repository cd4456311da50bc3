#include "core/recorder/recorder_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/async.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/numbers.h"
#include "core/recorder/take_name.h"
#include "core/recorder/take_project_file.h"
#include "engine/method_channel.h"

namespace core {

namespace {

constexpr std::int64_t kScrapMs = 10000;

// Clears the flag when the start ends, however it ends.
class StartingFlag {
 public:
  explicit StartingFlag(bool& flag) : flag_(flag) { flag_ = true; }
  StartingFlag(const StartingFlag&) = delete;
  StartingFlag& operator=(const StartingFlag&) = delete;
  ~StartingFlag() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

bool RecorderStore::isRunning(std::uint64_t generation) const {
  return phase_ == RecorderPhase::recording && recordingGeneration_ == generation;
}

QCoro::Task<void> RecorderStore::startRecording() {
  // The phase stays idle until the host has answered, so the flag is what keeps a second
  // start (palette, hot key, menu, control socket) from reaching the host meanwhile.
  if (!selectedSource_ || phase_ != RecorderPhase::idle || starting_) co_return;
  auto self = shared_from_this();
  StartingFlag starting(starting_);
  error_.reset();
  notice_.reset();
  lastSavedPath_.reset();
  const CaptureSource source = *selectedSource_;
  bool cleanDesktopAsked = false;
  bool failed = false;
  try {
    const std::string path = newTakePath(recordingsDir_, clock_.now());
    base::createFolders(recordingsDir_);
    if (prefs_->cleanDesktop()) {
      cleanDesktopAsked = true;
      co_await capture_->setCleanDesktop(true);
    }
    co_await capture_->start(source, path, micOn_ && micGranted_, systemAudioOn_, prefs_->fps(),
                             prefs_->maxEdge(), prefs_->micDeviceId());
    recordingPath_ = path;
    enterPhase(RecorderPhase::recording);
    ++recordingGeneration_;
    paused_ = false;
    accumulatedMs_ = 0;
    pauseMarks_.clear();
    scraps_.clear();
    runStart_ = clock_.monotonicNow();
    elapsed_ = std::chrono::milliseconds(0);
    startTicker();
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
    failed = true;
  }
  // A drawing sheet opened for the recording (the control socket opens it first) would
  // outlive it with nothing on screen to close it.
  if (failed) endDrawing();
  // A desktop left hidden by a start that never began would stay hidden until the next
  // launch of the host.
  if (failed && cleanDesktopAsked) {
    try {
      co_await capture_->setCleanDesktop(false);
    } catch (...) {
      base::debugLog("recorder: restoring the desktop failed: " + base::describeCurrentFailure());
    }
  }
  notifyListeners();
}

void RecorderStore::enterPause() {
  const std::int64_t mark = recordedMs();
  accumulatedMs_ = mark;
  runStart_.reset();
  paused_ = true;
  pauseMarks_.push_back(mark);
  stopTicker();
}

QCoro::Task<void> RecorderStore::pauseToggle() {
  if (phase_ != RecorderPhase::recording) co_return;
  auto self = shared_from_this();
  error_.reset();
  const std::uint64_t generation = recordingGeneration_;
  const bool resuming = paused_;
  try {
    if (resuming) {
      co_await capture_->resume();
      if (isRunning(generation) && paused_) {
        runStart_ = clock_.monotonicNow();
        paused_ = false;
        startTicker();
      }
    } else {
      co_await capture_->pause();
      if (isRunning(generation) && !paused_) enterPause();
    }
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
    // The host ends the current part even when its pause fails, so the recording is paused
    // there; a failed resume leaves it paused as well.
    if (!resuming && isRunning(generation) && !paused_) enterPause();
  }
  if (isRunning(generation)) elapsed_ = std::chrono::milliseconds(recordedMs());
  notifyListeners();
}

void RecorderStore::scrapLast10() {
  if (phase_ != RecorderPhase::recording) return;
  const std::int64_t now = recordedMs();
  if (now <= 0) return;
  const std::int64_t from = std::max<std::int64_t>(0, now - kScrapMs);
  scraps_.push_back(ScrapRange{from, now});
  notice_ = UserMessage(UserMessageCode::scrapped,
                        base::roundToInt(static_cast<double>(now - from) / 1000.0));
  notifyListeners();
}

RecordingNotes RecorderStore::notesOfRecording() const {
  return {pauseMarks_, scraps_, selectedSource_ ? selectedSource_->kind : "screen"};
}

QCoro::Task<void> RecorderStore::stopRecording() {
  if (phase_ != RecorderPhase::recording) co_return;
  auto self = shared_from_this();
  stopTicker();
  enterPhase(RecorderPhase::saving);
  // Once the recording ends, nothing on screen would close the sheet, which takes every
  // click on the desktop.
  endDrawing();
  notice_.reset();
  notifyListeners();
  try {
    const RecordingResult result = co_await capture_->stop();
    writeFirstProjectFile(result, notesOfRecording(), clock_.now());
    lastSavedPath_ = result.path;
  } catch (const engine::PlatformException& failure) {
    if (failure.code() == kPartsKeptErrorCode && recordingPath_) {
      error_ = UserMessage(UserMessageCode::partsKept);
      keptTakes_.insert_or_assign(*recordingPath_, notesOfRecording());
    } else {
      error_ = UserMessage::fromCurrentFailure();
    }
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
  }
  if (prefs_->cleanDesktop()) {
    try {
      co_await capture_->setCleanDesktop(false);
    } catch (...) {
      // The host restores a desktop left hidden at its next launch.
      base::debugLog("recorder: restoring the desktop failed: " + base::describeCurrentFailure());
    }
  }
  enterPhase(RecorderPhase::idle);
  paused_ = false;
  runStart_.reset();
  notifyListeners();
  base::spawn(recoverLeftoverTakes(), "recoverLeftoverTakes");
}

QCoro::Task<void> RecorderStore::recordingFailed(std::string message) {
  if (phase_ != RecorderPhase::recording && phase_ != RecorderPhase::saving) co_return;
  auto self = shared_from_this();
  const UserMessage cause(std::move(message));
  error_ = cause;
  notifyListeners();
  if (phase_ != RecorderPhase::recording) co_return;
  // The host has stopped capturing; what it wrote is saved as any stop saves it. A stop
  // that fails too (the full disk has no room for the take either) fails because of this
  // cause, which is what the user needs to read.
  co_await stopRecording();
  const bool partsKept = error_ && error_->code() == UserMessageCode::partsKept;
  if (error_ != cause && !partsKept) {
    error_ = cause;
    notifyListeners();
  }
}

QCoro::Task<void> RecorderStore::recordedWindowClosed() {
  // A stop already under way saves the take as it is; nothing more to say then.
  if (phase_ != RecorderPhase::recording) co_return;
  auto self = shared_from_this();
  co_await stopRecording();
  // After the stop, which clears the notices of the recording it ends.
  notice_ = UserMessage(UserMessageCode::windowClosed);
  notifyListeners();
}

void RecorderStore::microphoneLost() {
  if (phase_ != RecorderPhase::recording) return;
  error_ = UserMessage(UserMessageCode::microphoneLost);
  notifyListeners();
}

QCoro::Task<void> RecorderStore::hotkeyToggle() {
  if (phase_ == RecorderPhase::recording) {
    co_await stopRecording();
  } else if (phase_ == RecorderPhase::idle) {
    co_await startRecording();
  }
}

}  // namespace core

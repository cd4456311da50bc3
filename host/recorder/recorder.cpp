#include "host/recorder/recorder.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <system_error>

#include "base/errors.h"
#include "base/log.h"
#include "engine/threads.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/desktop/capture_filter.h"
#include "host/linux/pulse_defaults.h"
#include "host/recorder/recorder_session.h"

namespace host {
namespace {

const char* nameOf(auto state) {
  constexpr const char* names[] = {"recording", "paused", "stopping"};
  return names[static_cast<int>(state)];
}

struct Started {
  std::shared_ptr<CaptureSession> session;
  PixelSize size;
  PartFormat partFormat;
  bool microphoneMissing = false;
};

// What the sound server's defaults are doing, when the recording takes any sound; a server
// that cannot be asked leaves the defaults (nothing playing, a microphone there), so that
// the sources are opened as asked and fail on their own.
pulse::DefaultDevices soundDefaults(const StartRequest& request) {
  if (!request.mic && !request.systemAudio) return {};
  try {
    return pulse::queryDefaultDevices();
  } catch (...) {
    base::debugLog("recorder: " + base::describeCurrentFailure());
    return {};
  }
}

Started openCapture(const StartRequest& request, const std::filesystem::path& firstPart,
                    SessionEvents events, std::shared_ptr<SoundFeed> systemSound) {
  const ShareableContent content = queryShareableContent();
  const CaptureFilter filter = makeCaptureFilter(content, request.kind, request.id, std::nullopt);
  // Before anything is opened, so that a region off every screen leaves nothing behind.
  const CapturePlan plan =
      planCapture(filter, request.region, content.displays, double(request.maxEdge));
  const PixelSize size = plan.size;
  // One frame a second at least; rates beyond what an int holds are not asked for.
  const int fps = static_cast<int>(std::clamp<std::int64_t>(request.fps, 1, 1000));
  const pulse::DefaultDevices defaults = soundDefaults(request);
  // Without a microphone the server makes the output's monitor the default input: that
  // would record what the computer plays in the microphone's place.
  const bool microphoneMissing = request.mic && !request.micDevice && defaults.inputIsMonitor;
  std::optional<std::string> microphone;
  if (request.mic && !microphoneMissing) microphone = request.micDevice.value_or("default");
  std::optional<std::uint32_t> window;
  if (filter.target == CaptureFilter::Target::window) window = filter.id;
  SessionSettings settings{{window, plan.pixels}, size, fps, request.systemAudio, microphone,
                           defaults.outputPlaying};
  const PartFormat format{size, fps, request.systemAudio || microphone.has_value()};
  auto part = PartWriter::open(firstPart, format);
  try {
    std::shared_ptr<CaptureSession> session =
        CaptureSession::open(settings, std::move(events), std::move(systemSound));
    session->start(std::move(part));
    return {std::move(session), size, format, microphoneMissing};
  } catch (...) {
    part.reset();
    std::error_code ignored;  // a failed start leaves no file behind
    std::filesystem::remove(firstPart, ignored);
    throw;
  }
}

// The background jobs are made outside the coroutines: capturing a coroutine's locals in a
// lambda there miscompiles with GCC 12 (the copies are destroyed twice).
std::function<Started()> openCaptureJob(StartRequest request, std::filesystem::path firstPart,
                                        SessionEvents events,
                                        std::shared_ptr<SoundFeed> systemSound) {
  return [request = std::move(request), firstPart = std::move(firstPart),
          events = std::move(events), systemSound = std::move(systemSound)] {
    return openCapture(request, firstPart, events, systemSound);
  };
}

std::function<RecordingResult()> settleJob(std::vector<std::filesystem::path> parts,
                                           std::filesystem::path take, double elapsedSeconds,
                                           PixelSize size, JoinParts join) {
  return [=] { return settleTake(parts, take, elapsedSeconds, size, join); };
}

std::function<void()> stopJob(std::shared_ptr<CaptureSession> session) {
  return [session = std::move(session)] { session->stop(); };
}

// A session is torn down off the main thread: its destructor joins the capture threads.
// The job holds the last reference; a copy left here could outlive it and end the session
// on the main thread after all.
void releaseOffMainThread(std::shared_ptr<CaptureSession> session) {
  if (session) engine::runInBackground([session = std::move(session)]() mutable { session.reset(); });
}

}  // namespace

Recorder::Recorder(std::filesystem::path take, JoinParts join, TakeClaims::Claim claim)
    : take_(std::move(take)), join_(std::move(join)), claim_(std::move(claim)) {}

Recorder::~Recorder() { releaseOffMainThread(std::move(session_)); }

QCoro::Task<std::shared_ptr<Recorder>> Recorder::start(StartRequest request, JoinParts join,
                                                       std::shared_ptr<TakeClaims> claims,
                                                       std::shared_ptr<SoundFeed> systemSound) {
  // Claimed before the first part exists, so that no recovery takes it for a leftover.
  std::optional<TakeClaims::Claim> claim = claims->claim(request.path);
  if (!claim) throw CaptureError(std::string(messages::kRecordingAlreadyRunning));
  std::shared_ptr<Recorder> recorder(
      new Recorder(request.path, std::move(join), std::move(*claim)));
  const SessionEvents events = eventsFor(recorder);
  const std::filesystem::path firstPart = recordingPartPath(recorder->take_, 0);
  Started started = co_await engine::onBackground<Started>(
      openCaptureJob(std::move(request), firstPart, events, std::move(systemSound)));
  recorder->session_ = std::move(started.session);
  recorder->pixelSize_ = started.size;
  recorder->partFormat_ = started.partFormat;
  recorder->parts_.push_back(firstPart);
  recorder->startedAt_ = std::chrono::steady_clock::now();
  if (started.microphoneMissing) recorder->microphoneLost();
  co_return recorder;
}

SessionEvents Recorder::eventsFor(const std::weak_ptr<Recorder>& weak) {
  return {[weak] {
            engine::postToMain([weak] {
              if (auto self = weak.lock()) self->captureStopped();
            });
          },
          [weak](std::string text) {
            engine::postToMain([weak, text = std::move(text)] {
              if (auto self = weak.lock()) self->captureFailed(text);
            });
          },
          [weak](std::string text) {
            engine::postToMain([weak, text = std::move(text)] {
              if (auto self = weak.lock()) self->writeFailed(text);
            });
          },
          [weak] {
            engine::postToMain([weak] {
              if (auto self = weak.lock()) self->windowClosed();
            });
          },
          [weak] {
            engine::postToMain([weak] {
              if (auto self = weak.lock()) self->microphoneLost();
            });
          }};
}

void Recorder::setState(State next) {
#ifndef NDEBUG
  base::debugLog(std::string("recorder: ") + nameOf(state_) + " -> " + nameOf(next));
#endif
  state_ = next;
}

void Recorder::captureStopped() { finish_.resume(); }

void Recorder::captureFailed(std::string text) {
  captureError_ = std::move(text);
  finish_.resume();
}

void Recorder::writeFailed(std::string text) {
  // The first part may fail before the start has counted it.
  endedOnItsOwn({error_code::kWriteFailed, namingTheTake(std::move(text), take_, parts_.size() + 1)});
}

void Recorder::microphoneLost() {
  if (std::exchange(microphoneLost_, true)) return;
  base::debugLog("recorder: the microphone is gone; recording on without it");
  if (onMicrophoneLost_) onMicrophoneLost_();
}

void Recorder::setMicrophoneLostHandler(std::function<void()> handler) {
  onMicrophoneLost_ = std::move(handler);
  if (microphoneLost_ && onMicrophoneLost_) onMicrophoneLost_();
}

// Not a failure: the take ends where the window went, and its stop saves it.
void Recorder::windowClosed() {
  endedOnItsOwn({error_code::kWindowClosed, std::string(messages::kRecordedWindowClosed)});
}

void Recorder::endedOnItsOwn(RecordingEnd end) {
  if (end_) return;
  end_ = std::move(end);
  // Nothing is written any more: as far as pause and resume go, the recording is paused.
  if (state_ == State::recording) setState(State::paused);
  if (onEnd_) onEnd_(*end_);
}

void Recorder::setEndHandler(std::function<void(const RecordingEnd&)> handler) {
  onEnd_ = std::move(handler);
  if (end_ && onEnd_) onEnd_(*end_);
}

QCoro::Task<void> Recorder::pause() {
  auto self = shared_from_this();
  if (end_) throw CaptureError(end_->message);
  if (!session_ || state_ != State::recording) {
    throw CaptureError(std::string(messages::kNothingToPause));
  }
  // Answered as soon as capture no longer feeds the part, so that the time of the answer
  // marks where the part ends; finishing it takes a while and goes on in the background.
  session_->detach();
  setState(State::paused);
  if (captureError_) throw CaptureError(*captureError_);
  co_return;
}

void Recorder::resume() {
  if (!session_) throw CaptureError(std::string(messages::kNotRecording));
  if (end_) throw CaptureError(end_->message);
  if (state_ != State::paused) return;
  // Opened here rather than by the writer, so that a part that cannot be created fails
  // this resume, and the recording stays paused.
  const std::filesystem::path part = recordingPartPath(take_, parts_.size());
  session_->attach(PartWriter::open(part, partFormat_));
  parts_.push_back(part);
  setState(State::recording);
}

QCoro::Task<RecordingResult> Recorder::stop() {
  auto self = shared_from_this();
  if (!session_) throw CaptureError(std::string(messages::kNoRecordingRunning));
  const double elapsedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
  setState(State::stopping);
  std::shared_ptr<CaptureSession> session = std::move(session_);
  // Held to the end of the stop: then the parts are settled, or left for a recovery.
  const std::optional<TakeClaims::Claim> claim = std::move(claim_);
  // Stopping capture finishes the current part, and one that a pause left being finished;
  // the wait begins first so that the end cannot slip past it, and its clock starts once
  // capture has ended.
  const FinishWait::Wait wait = finish_.begin();
  co_await engine::onBackground<void>(stopJob(session));
  wait.armTimeout(kPartFinishTimeout);
  co_await wait;
  framesCaptured_ = session->framesCaptured();
  framesDropped_ = session->framesDropped();
  if (framesDropped_ > 0) {
    base::debugLog("recorder: " + std::to_string(framesDropped_) + " of " +
                   std::to_string(framesCaptured_) + " frames dropped");
  }
  releaseOffMainThread(std::move(session));
  if (captureError_) throw CaptureError(*captureError_);
  co_return co_await engine::onBackground<RecordingResult>(
      settleJob(parts_, take_, elapsedSeconds, pixelSize_, join_));
}

std::int64_t Recorder::framesCaptured() const {
  return session_ ? session_->framesCaptured() : framesCaptured_;
}

std::int64_t Recorder::framesDropped() const {
  return session_ ? session_->framesDropped() : framesDropped_;
}

}  // namespace host

// The recording rows: "start", "stop", "pause", "resume", "recoverParts" and
// "systemAudioStandby". The bridge
// decides on the main thread whether a recording exists; the recording does its work and
// the bridge replies.
#include "host/bridge/capture_bridge.h"

#include "base/async.h"
#include "host/bridge/capture_replies.h"
#include "host/bridge/channel_arguments.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {

namespace {

// Keeps `recording` alive until its task has ended, whoever else lets go of it meanwhile.
template <typename T>
QCoro::Task<T> keepingAlive([[maybe_unused]] std::shared_ptr<Recording> recording,
                            QCoro::Task<T> task) {
  co_return co_await std::move(task);
}

void replyNotRecording(engine::MethodResult& result) {
  result.error(error_code::kNotRecording, std::string(messages::kNoRecordingRunning));
}

}  // namespace

void CaptureBridge::start(const engine::Value& arguments, engine::MethodResult& result) {
  auto request = arguments::start(arguments);
  if (!request) return replies::badArgs(result, messages::kStartNeedsArguments);
  if (recorder_ || starting_) {
    return result.error(error_code::kStartFailed,
                        std::string(messages::kRecordingAlreadyRunning));
  }
  if (!services_.recording) return replies::unavailable(result, "start");
  base::spawn(startRecording(std::move(*request), std::move(result)), "start");
}

QCoro::Task<void> CaptureBridge::startRecording(StartRequest request,
                                                engine::MethodResult result) {
  QPointer<CaptureBridge> self(this);
  starting_ = true;
  std::shared_ptr<Recording> recording;
  try {
    recording = co_await services_.recording->start(std::move(request));
  } catch (...) {
    if (self) starting_ = false;
    replies::failure(result, error_code::kStartFailed, std::current_exception());
    co_return;
  }
  // A bridge that went away meanwhile drops the recording; the result answers for itself.
  if (!self) co_return;
  starting_ = false;
  recorder_ = std::move(recording);
  if (statusItem_) statusItem_->setRecording(true);
  result.success();
  // After the reply, so the application hears of a failure only once it knows the
  // recording runs; also while the recording stops, whose answer then follows.
  recorder_->setEndHandler([self](const RecordingEnd& end) {
    if (self) self->sendRecordingFailed(end);
  });
  recorder_->setMicrophoneLostHandler([self] {
    if (self) self->sendMicrophoneLost();
  });
}

void CaptureBridge::stop(const engine::Value&, engine::MethodResult& result) {
  if (!recorder_) return replyNotRecording(result);
  // From here on the bridge has no recording, however the stop ends.
  std::shared_ptr<Recording> recording = std::move(recorder_);
  recorder_.reset();
  if (statusItem_) statusItem_->setRecording(false);
  auto stopped = recording->stop();
  base::spawn(replies::whenDone(keepingAlive(std::move(recording), std::move(stopped)),
                                std::move(result), error_code::kStopFailed,
                                replies::recordingResult),
              "stop");
}

void CaptureBridge::pause(const engine::Value&, engine::MethodResult& result) {
  if (!recorder_) return replyNotRecording(result);
  base::spawn(replies::whenDone(keepingAlive(recorder_, recorder_->pause()), std::move(result),
                                error_code::kPauseFailed),
              "pause");
}

void CaptureBridge::recoverParts(const engine::Value& arguments, engine::MethodResult& result) {
  auto folder = arguments::recoverPartsFolder(arguments);
  if (!folder) return replies::badArgs(result, messages::kRecoverPartsNeedsFolder);
  if (!services_.recording) return replies::unavailable(result, "recoverParts");
  base::spawn(replies::whenDone(services_.recording->recoverParts(std::move(*folder)),
                                std::move(result), error_code::kRecoverFailed,
                                replies::recoveredTakes),
              "recoverParts");
}

void CaptureBridge::systemAudioStandby(const engine::Value& arguments,
                                       engine::MethodResult& result) {
  if (!services_.recording) return replies::unavailable(result, "systemAudioStandby");
  services_.recording->setSystemAudioStandby(arguments::switchedOn(arguments));
  result.success();
}

void CaptureBridge::resume(const engine::Value&, engine::MethodResult& result) {
  if (!recorder_) return replyNotRecording(result);
  try {
    recorder_->resume();
  } catch (...) {
    return replies::failure(result, error_code::kResumeFailed, std::current_exception());
  }
  result.success();
}

}  // namespace host

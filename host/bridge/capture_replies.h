#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/async.h"
#include "engine/method_channel.h"
#include "engine/work_lane.h"
#include "engine/value.h"
#include "host/contract/capture_services.h"

// How the capture bridge turns results and failures into replies. Main thread only.
namespace host::replies {

// Reply values, as the application decodes them.
engine::Value permissions(bool screen, bool mic, bool camera);
engine::Value sources(const std::vector<SourceEntry>& entries);
engine::Value audioInputs(const std::vector<AudioInput>& inputs);
engine::Value recordingResult(const RecordingResult& result);
engine::Value recoveredTakes(const std::vector<RecoveredTake>& takes);
engine::Value words(const std::vector<WordTiming>& words);
engine::Value pickedRegion(const std::optional<PickedRegion>& region);
engine::Value peaks(const std::vector<double>& peaks);
engine::Value bytes(engine::ByteBuffer png);
engine::Value text(std::string text);
engine::Value boolean(bool value);

// Answers with `failure`: a CaptureError's own code when it carries one, else
// `failureCode`; the failure's readable text as message; no details.
void failure(engine::MethodResult& result, std::string_view failureCode,
             std::exception_ptr failure);
void badArgs(engine::MethodResult& result, std::string_view message);
// The method's service is not part of this host.
void unavailable(engine::MethodResult& result, std::string_view method);

// Answers when `work` completes: its value through `encode`, or its failure.
template <typename T, typename Encode>
QCoro::Task<void> whenDone(QCoro::Task<T> work, engine::MethodResult result,
                           std::string failureCode, Encode encode) {
  try {
    T value = co_await std::move(work);
    result.success(encode(std::move(value)));
  } catch (...) {
    failure(result, failureCode, std::current_exception());
  }
}

// Answers null when `work` completes, or its failure.
QCoro::Task<void> whenDone(QCoro::Task<void> work, engine::MethodResult result,
                           std::string failureCode);

// Runs `job` in `lane` of the background pool and answers on the main thread when it ends.
template <typename T, typename Encode>
void fromBackground(const engine::WorkLane& lane, std::function<T()> job,
                    engine::MethodResult result, std::string failureCode, Encode encode) {
  base::spawn(whenDone(lane.onBackground<T>(std::move(job)), std::move(result),
                       std::move(failureCode), std::move(encode)));
}

}  // namespace host::replies

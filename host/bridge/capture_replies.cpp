/*
 * Builds the capture channel's reply values as engine maps and lists under the keys the
 * application reads, and turns failures into error replies. failure chooses the code: a
 * CaptureError that carries its own code overrides the method's code, and anything else keeps the
 * method's code. In every case the message comes from base::describeFailure. badArgs and
 * unavailable answer with fixed codes. whenDone awaits a void task, answers with no value on
 * success, and routes any exception through failure.
 */
#include "host/bridge/capture_replies.h"

#include "base/errors.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host::replies {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

Value permissions(bool screen, bool mic, bool camera) {
  return ValueMap{{"screen", screen}, {"mic", mic}, {"camera", camera}};
}

Value sources(const std::vector<SourceEntry>& entries) {
  ValueList list;
  list.reserve(entries.size());
  for (const auto& entry : entries) {
    list.emplace_back(ValueMap{
        {"kind", entry.kind}, {"id", Value::integer(entry.id)}, {"label", entry.label}});
  }
  return list;
}

Value audioInputs(const std::vector<AudioInput>& inputs) {
  ValueList list;
  list.reserve(inputs.size());
  for (const auto& input : inputs) {
    list.emplace_back(ValueMap{{"id", input.id}, {"label", input.label}});
  }
  return list;
}

Value recordingResult(const RecordingResult& result) {
  return ValueMap{{"path", result.path},
                  {"durationMs", Value::integer(result.durationMs)},
                  {"width", Value::integer(result.width)},
                  {"height", Value::integer(result.height)}};
}

Value recoveredTakes(const std::vector<RecoveredTake>& takes) {
  ValueList list;
  for (const RecoveredTake& recovered : takes) {
    // recordingResult always builds a map, so asMap is never null here; a recovered take has the
    // same four keys as a stop's result plus "partDurationsMs", e.g. parts of 1200 and 800 ms give
    // [1200, 800].
    ValueMap take = *recordingResult(recovered.take).asMap();
    ValueList parts;
    for (const std::int64_t ms : recovered.partDurationsMs) parts.emplace_back(Value::integer(ms));
    take.set("partDurationsMs", std::move(parts));
    list.emplace_back(std::move(take));
  }
  return list;
}

Value words(const std::vector<WordTiming>& words) {
  ValueList list;
  list.reserve(words.size());
  for (const auto& word : words) {
    list.emplace_back(ValueMap{{"text", word.text},
                               {"startMs", Value::integer(word.startMs)},
                               {"endMs", Value::integer(word.endMs)}});
  }
  return list;
}

Value pickedRegion(const std::optional<PickedRegion>& region) {
  // An empty optional answers a default-constructed Value instead of a map.
  if (!region) return {};
  return ValueMap{{"displayId", Value::integer(region->displayId)},
                  {"x", Value::integer(region->x)},
                  {"y", Value::integer(region->y)},
                  {"w", Value::integer(region->w)},
                  {"h", Value::integer(region->h)}};
}

// A list of doubles, as a list of numbers rather than a typed list.
Value peaks(const std::vector<double>& peaks) { return ValueList(peaks.begin(), peaks.end()); }

Value bytes(engine::ByteBuffer png) { return png; }

Value text(std::string text) { return text; }

Value boolean(bool value) { return value; }

void failure(engine::MethodResult& result, std::string_view failureCode,
             std::exception_ptr failure) {
  // The code starts as the method's own and is replaced below only by a CaptureError that carries
  // a code.
  std::string code(failureCode);
  try {
    std::rethrow_exception(failure);
  } catch (const CaptureError& error) {
    // A CaptureError made with the one-argument constructor has no code and keeps the method's
    // code.
    if (error.code()) code = *error.code();
  } catch (...) {
    // Any other failure answers with the method's own code.
  }
  // The message is the failure's described text even when the code came from the error itself.
  result.error(code, base::describeFailure(failure));
}

void badArgs(engine::MethodResult& result, std::string_view message) {
  result.error(error_code::kBadArgs, std::string(message));
}

void unavailable(engine::MethodResult& result, std::string_view method) {
  result.error(error_code::kUnavailable, messages::serviceUnavailable(method));
}

QCoro::Task<void> whenDone(QCoro::Task<void> work, engine::MethodResult result,
                           std::string failureCode) {
  try {
    // Success is answered only after the work finishes without throwing.
    co_await std::move(work);
    result.success();
  } catch (...) {
    // Every exception is caught and answered, not only a CaptureError, so the coroutine never
    // rethrows to whoever spawned it.
    failure(result, failureCode, std::current_exception());
  }
}

}  // namespace host::replies

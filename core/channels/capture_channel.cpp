/*
 * Carries the app's side of the capture channel to the host. Each outgoing call builds a map of
 * arguments, awaits `invokeMethod` and decodes the reply with the channel-value helpers into plain
 * results. Calls from the host are heard only after `listenToHost` has installed the handler. That
 * happens the first time `setHotkeyHandlers` or `transcribeWords` runs. Each host call is answered
 * at once and then dispatched to a callback stored by the setters, or to the transcription
 * watchers keyed by file path.
 */
#include "core/channels/capture_channel.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/log.h"
#include "core/channels/channel_values.h"

namespace core {

using engine::Value;
using engine::ValueMap;
using namespace channel_values;

namespace {

// Shorthand for wrapping a 64-bit integer as a channel value, used for every numeric argument
// below.
Value integer(std::int64_t v) { return Value::integer(v); }

// Host calls only start their callback: a failure inside it is the callback's own, and
// must not turn the host's call into an error.
void startCallback(const std::function<void()>& callback, const std::string& method) {
  // With no callback set, the host's call is still answered as a success and nothing else happens.
  if (!callback) return;
  // Any exception is caught and logged with the method name, never rethrown, since the host
  // already had its success reply.
  try {
    callback();
  } catch (...) {
    base::debugLog(method + " handler failed: " + base::describeCurrentFailure());
  }
}

// Shared by `stop` and by each entry of `recoverParts`. The reply must be present, and only the
// four fields read here are taken from the map.
RecordingResult recordingFromReply(const Value& reply) {
  const ValueMap& map = mapOf(required(reply));
  RecordingResult result;
  result.path = stringOf(field(map, "path"));
  result.durationMs = intOf(field(map, "durationMs"));
  result.width = intOf(field(map, "width"));
  result.height = intOf(field(map, "height"));
  return result;
}

// Decodes one entry of the `listSources` reply; no rect is set, so `rectArgs` gives nothing for
// such a source.
CaptureSource sourceFromReply(const Value& entry) {
  const ValueMap& map = mapOf(entry);
  CaptureSource source;
  source.kind = stringOf(field(map, "kind"));
  source.id = intOf(field(map, "id"));
  source.label = stringOf(field(map, "label"));
  return source;
}

// Decodes one entry of the `transcribe` reply.
WordTiming wordFromReply(const Value& entry) {
  const ValueMap& map = mapOf(entry);
  WordTiming word;
  word.startMs = intOf(field(map, "startMs"));
  word.endMs = intOf(field(map, "endMs"));
  word.text = stringOf(field(map, "text"));
  return word;
}

// Converts element by element to double; 64-bit integers above 2^53 lose precision here.
template <typename Number>
std::vector<double> widen(const std::vector<Number>& numbers) {
  return std::vector<double>(numbers.begin(), numbers.end());
}

// A list of numbers, as a plain list or one of the codec's typed lists.
std::vector<double> numbersFromReply(const Value& reply) {
  // A plain list is read entry by entry through `numberOf`, reserving the full size first.
  if (const auto* list = reply.asList()) {
    std::vector<double> numbers;
    numbers.reserve(list->size());
    for (const Value& entry : *list) numbers.push_back(numberOf(entry));
    return numbers;
  }
  if (const auto* typed = reply.getIf<engine::Float64List>()) return *typed;
  if (const auto* typed = reply.getIf<engine::Float32List>()) return widen(*typed);
  if (const auto* typed = reply.getIf<engine::Int32List>()) return widen(*typed);
  if (const auto* typed = reply.getIf<engine::Int64List>()) return widen(*typed);
  // Any other value type throws a type error naming the type received against the list type
  // expected.
  throw base::TypeError::cast(reply.typeName(), "List<Object?>");
}

}  // namespace

// The id holds the display, not a window, and the label gives the size, e.g. a 800 by 600 rect
// gives "Region 800×600".
CaptureSource CaptureSource::region(std::int64_t displayId, RegionRect rect) {
  CaptureSource source;
  source.kind = "region";
  source.id = displayId;
  source.label = "Region " + std::to_string(rect.w) + "\u00d7" + std::to_string(rect.h);
  source.rect = rect;
  return source;
}

ValueMap CaptureSource::rectArgs() const {
  // Only a region with a rect yields keys, so callers can merge the result unconditionally and
  // other sources add nothing.
  if (kind != "region" || !rect) return {};
  return ValueMap{{"rx", integer(rect->x)},
                  {"ry", integer(rect->y)},
                  {"rw", integer(rect->w)},
                  {"rh", integer(rect->h)}};
}

// Builds one map per span of the plan. `sources` may be shorter than `plan`: span i gets "src"
// only when entry i exists and is set. With three spans and one set source, only the first span
// carries it.
engine::ValueList spanArguments(const std::vector<RenderSpan>& plan,
                                const RenderSources& sources) {
  engine::ValueList spans;
  spans.reserve(plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    ValueMap span{{"inMs", integer(plan[i].inMs)}, {"outMs", integer(plan[i].outMs)}};
    if (i < sources.size() && sources[i]) span.set("src", *sources[i]);
    spans.emplace_back(std::move(span));
  }
  return spans;
}

MethodChannelCapture::MethodChannelCapture(engine::BinaryMessenger& messenger)
    : channel_(messenger, kCaptureChannelName) {}

// Used for calls whose reply carries nothing; the reply is awaited and dropped.
QCoro::Task<void> MethodChannelCapture::send(std::string method, Value arguments) {
  co_await channel_.invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<PermissionState> MethodChannelCapture::permissions() {
  const Value reply = co_await channel_.invokeMethod("permissions");
  const ValueMap& map = mapOf(required(reply));
  PermissionState state;
  state.screen = boolOf(field(map, "screen"));
  state.mic = boolOf(field(map, "mic"));
  // Screen and mic are required booleans, but when camera yields no value it counts as not
  // granted.
  state.camera = optionalBoolOf(field(map, "camera")).value_or(false);
  co_return state;
}

QCoro::Task<bool> MethodChannelCapture::requestScreenPermission() {
  co_return boolOf(required(co_await channel_.invokeMethod("requestScreenPermission")));
}

QCoro::Task<bool> MethodChannelCapture::requestMicPermission() {
  co_return boolOf(required(co_await channel_.invokeMethod("requestMicPermission")));
}

QCoro::Task<bool> MethodChannelCapture::requestCameraPermission() {
  co_return boolOf(required(co_await channel_.invokeMethod("requestCameraPermission")));
}

QCoro::Task<bool> MethodChannelCapture::requestSpeechPermission() {
  co_return boolOf(required(co_await channel_.invokeMethod("requestSpeechPermission")));
}

QCoro::Task<void> MethodChannelCapture::openScreenRecordingSettings() {
  return send("openScreenRecordingSettings");
}

QCoro::Task<void> MethodChannelCapture::relaunch() { return send("relaunch"); }

QCoro::Task<std::vector<CaptureSource>> MethodChannelCapture::listSources() {
  const Value reply = co_await channel_.invokeMethod("listSources");
  std::vector<CaptureSource> sources;
  for (const Value& entry : listOf(required(reply))) sources.push_back(sourceFromReply(entry));
  co_return sources;
}

QCoro::Task<std::vector<AudioInput>> MethodChannelCapture::audioInputs() {
  const Value reply = co_await channel_.invokeMethod("audioInputs");
  std::vector<AudioInput> inputs;
  // A null reply means the host has no inputs to offer, so an empty list is returned rather than
  // an error.
  if (reply.isNull()) co_return inputs;
  for (const Value& entry : listOf(reply)) {
    const ValueMap& map = mapOf(entry);
    inputs.push_back(AudioInput{stringOf(field(map, "id")), stringOf(field(map, "label"))});
  }
  co_return inputs;
}

QCoro::Task<void> MethodChannelCapture::start(CaptureSource source, std::string path, bool mic,
                                              bool systemAudio, std::int64_t fps,
                                              std::int64_t maxEdge,
                                              std::optional<std::string> micDevice) {
  // The base arguments. "micDevice" is added only when given, and a region's rect keys go in last.
  ValueMap arguments{{"kind", source.kind},
                     {"id", integer(source.id)},
                     {"mic", mic},
                     {"systemAudio", systemAudio},
                     {"path", path}};
  if (micDevice) arguments.set("micDevice", *micDevice);
  arguments.set("maxEdge", integer(maxEdge));
  arguments.set("fps", integer(fps));
  // For a region this adds "rx", "ry", "rw" and "rh"; for other kinds the map is empty.
  for (const auto& [key, value] : source.rectArgs()) arguments.set(key, value);
  co_await send("start", std::move(arguments));
}

QCoro::Task<RecordingResult> MethodChannelCapture::stop() {
  const Value reply = co_await channel_.invokeMethod("stop");
  co_return recordingFromReply(reply);
}

QCoro::Task<void> MethodChannelCapture::pause() { return send("pause"); }

QCoro::Task<void> MethodChannelCapture::resume() { return send("resume"); }

// Each entry of the reply is a recording map that also carries a "partDurationsMs" list.
QCoro::Task<std::vector<RecoveredTake>> MethodChannelCapture::recoverParts(std::string folder) {
  ValueMap arguments{{"folder", folder}};
  const Value reply = co_await channel_.invokeMethod("recoverParts", std::move(arguments));
  std::vector<RecoveredTake> takes;
  for (const Value& entry : listOf(required(reply))) {
    // The recording fields are decoded first; the part durations are appended from the same map
    // below, in the host's order.
    RecoveredTake recovered{recordingFromReply(entry), {}};
    for (const Value& ms : listOf(field(mapOf(entry), "partDurationsMs"))) {
      recovered.partDurationsMs.push_back(intOf(ms));
    }
    takes.push_back(std::move(recovered));
  }
  co_return takes;
}

QCoro::Task<void> MethodChannelCapture::setSystemAudioStandby(bool on) {
  return send("systemAudioStandby", ValueMap{{"on", on}});
}

QCoro::Task<void> MethodChannelCapture::setWindow(std::int64_t w, std::int64_t h,
                                                  std::int64_t minW, std::int64_t minH) {
  return send("setWindow", ValueMap{{"w", integer(w)},
                                    {"h", integer(h)},
                                    {"minW", integer(minW)},
                                    {"minH", integer(minH)}});
}

QCoro::Task<void> MethodChannelCapture::setCameraOverlay(bool on) {
  return send("cameraOverlay", ValueMap{{"on", on}});
}

QCoro::Task<void> MethodChannelCapture::setAnnotate(bool on) {
  return send("annotate", ValueMap{{"on", on}});
}

QCoro::Task<void> MethodChannelCapture::setCleanDesktop(bool on) {
  return send("cleanDesktop", ValueMap{{"on", on}});
}

QCoro::Task<std::optional<CaptureSource>> MethodChannelCapture::selectRegion() {
  const Value reply = co_await channel_.invokeMethod("selectRegion");
  // A null reply yields no source; otherwise the map must carry the rect and its display.
  if (reply.isNull()) co_return std::nullopt;
  const ValueMap& map = mapOf(reply);
  RegionRect rect;
  rect.x = intOf(field(map, "x"));
  rect.y = intOf(field(map, "y"));
  rect.w = intOf(field(map, "w"));
  rect.h = intOf(field(map, "h"));
  co_return CaptureSource::region(intOf(field(map, "displayId")), rect);
}

// The width is always `kSourceThumbnailWidth`, and a region source adds its rect so the still
// covers only that area.
QCoro::Task<engine::ByteBuffer> MethodChannelCapture::sourceThumbnail(CaptureSource source) {
  ValueMap arguments{{"kind", source.kind},
                     {"id", integer(source.id)},
                     {"maxWidth", integer(kSourceThumbnailWidth)}};
  for (const auto& [key, value] : source.rectArgs()) arguments.set(key, value);
  const Value reply = co_await channel_.invokeMethod("sourceThumbnail", std::move(arguments));
  co_return bytesOf(required(reply));
}

QCoro::Task<engine::ByteBuffer> MethodChannelCapture::thumbnail(std::string path,
                                                                std::int64_t atMs,
                                                                std::int64_t maxWidth) {
  ValueMap arguments{
      {"path", path}, {"atMs", integer(atMs)}, {"maxWidth", integer(maxWidth)}};
  const Value reply = co_await channel_.invokeMethod("thumbnail", std::move(arguments));
  co_return bytesOf(required(reply));
}

QCoro::Task<std::vector<WordTiming>> MethodChannelCapture::transcribeWords(
    std::string path, TranscriptionProgress onProgress) {
  // Listening starts before the watch is made and before the call is sent, so progress reports
  // sent during the call reach the watcher. The watch is a local, kept for the whole call.
  listenToHost();
  const TranscriptionWatchers::Watch watch = transcriptions_.watch(path, std::move(onProgress));
  ValueMap arguments{{"path", path}};
  const Value reply = co_await channel_.invokeMethod("transcribe", std::move(arguments));
  std::vector<WordTiming> words;
  for (const Value& entry : listOf(required(reply))) words.push_back(wordFromReply(entry));
  co_return words;
}

QCoro::Task<std::string> MethodChannelCapture::exportCut(std::string path,
                                                         std::vector<RenderSpan> plan,
                                                         std::string outPath,
                                                         std::optional<ValueMap> look,
                                                         RenderSources sources) {
  // The plan and its sources go in as "segments", built by `spanArguments`.
  ValueMap arguments{
      {"path", path}, {"outPath", outPath}, {"segments", spanArguments(plan, sources)}};
  // "look" is sent only when the caller gives one.
  if (look) arguments.set("look", std::move(*look));
  const Value reply = co_await channel_.invokeMethod("export", std::move(arguments));
  co_return stringOf(required(reply));
}

QCoro::Task<std::vector<double>> MethodChannelCapture::audioPeaks(std::string path,
                                                                  std::int64_t buckets) {
  ValueMap arguments{{"path", path}, {"buckets", integer(buckets)}};
  const Value reply = co_await channel_.invokeMethod("audioPeaks", std::move(arguments));
  // The host may answer with a plain list or a typed one; `numbersFromReply` turns either into
  // doubles.
  co_return numbersFromReply(required(reply));
}

void MethodChannelCapture::setHotkeyHandlers(std::function<void()> onToggle,
                                             std::function<void()> onPause,
                                             std::function<void()> onScrap) {
  onToggle_ = std::move(onToggle);
  onPause_ = std::move(onPause);
  onScrap_ = std::move(onScrap);
  // Safe to call repeatedly: `listenToHost` installs the handler only once, and later calls only
  // replace the three callbacks.
  listenToHost();
}

void MethodChannelCapture::listenToHost() {
  // `exchange` sets the flag and returns its old value, so only the first call installs the
  // handler. `hostCalls_` holds the registration.
  if (std::exchange(listening_, true)) return;
  hostCalls_ = channel_.setMethodCallHandler(engine::MethodChannel::Handler(
      [this](const engine::MethodCall& call, engine::MethodResult result) {
        // Answered before the callback runs, so the host never waits on the callback.
        result.success();
        // Dispatch happens after the reply, so a slow or failing callback never holds up the host.
        handleHostCall(call);
      }));
}

void MethodChannelCapture::handleHostCall(const engine::MethodCall& call) {
  // The arguments may not be a map; then `argument` returns null for every key and the checks
  // below treat each value as missing.
  const ValueMap* arguments = call.arguments.asMap();
  const auto argument = [arguments](std::string_view key) -> const Value* {
    return arguments ? arguments->find(key) : nullptr;
  };
  if (call.method == "hotkeyToggle") {
    startCallback(onToggle_, call.method);
  } else if (call.method == "hotkeyPause") {
    startCallback(onPause_, call.method);
  } else if (call.method == "hotkeyScrap") {
    startCallback(onScrap_, call.method);
  } else if (call.method == "annotateDismissed") {
    startCallback(onAnnotateDismissed_, call.method);
  } else if (call.method == "recordingFailed" && onRecordingFailed_) {
    // A missing or non-string value falls back, so the code defaults to `kWriteFailedCode` and the
    // message to empty.
    const auto text = [&argument](std::string_view key, std::string_view fallback) {
      const Value* value = argument(key);
      return std::string(value && value->asString() ? *value->asString() : fallback);
    };
    // Code and message are captured by value into the callback passed to `startCallback`.
    startCallback([this, code = text("code", kWriteFailedCode), message = text("message", "")] {
      onRecordingFailed_(code, message);
    }, call.method);
  } else if (call.method == "microphoneLost") {
    startCallback(onMicrophoneLost_, call.method);
  } else if (call.method == "transcriptionProgress") {
    const Value* path = argument("path");
    const Value* percent = argument("percent");
    // The percent must be an integer from 0 to 100. For example, 101, -1 or a string fails the
    // check and the report is dropped.
    const std::optional<std::int64_t> whole = percent ? percent->asInt() : std::nullopt;
    // A malformed report is dropped: it can only have come from a host at fault.
    if (!path || !path->asString() || !whole || *whole < 0 || *whole > 100) return;
    // An exception thrown by a watcher while reporting is logged like any other callback failure.
    startCallback([&] { transcriptions_.report(*path->asString(), static_cast<int>(*whole)); },
                  call.method);
  }
}

// The setters only store the callback. Listening starts only through `setHotkeyHandlers` or
// `transcribeWords`, and setting again replaces the earlier callback.
void MethodChannelCapture::setOnAnnotateDismissed(std::function<void()> callback) {
  onAnnotateDismissed_ = std::move(callback);
}

void MethodChannelCapture::setOnRecordingFailed(
    std::function<void(std::string code, std::string message)> callback) {
  onRecordingFailed_ = std::move(callback);
}

void MethodChannelCapture::setOnMicrophoneLost(std::function<void()> callback) {
  onMicrophoneLost_ = std::move(callback);
}

}  // namespace core

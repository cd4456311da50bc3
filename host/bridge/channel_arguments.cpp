/*
 * Reads each call's arguments through ArgumentMap, which looks at the argument map once and
 * answers nothing for any missing or mistyped key. Each public reader therefore only checks its
 * required keys, refusing the whole call when one fails, and fills optional keys with value_or
 * defaults such as maxEdge 1920, fps 30 and thumbnail widths 360 and 480. Window sizes go through
 * windowLength and are clamped, never wrapped. "segments" lists are read all-or-nothing by spans.
 * rectFrom reads the region for both start and sourceThumbnail.
 */
#include "host/bridge/channel_arguments.h"

#include <algorithm>

namespace host::arguments {

namespace {

// Typed access to one call's argument map; every accessor answers nothing for a missing
// key, a key of another type, or arguments that are no map.
class ArgumentMap {
 public:
  // map_ is null when the arguments are no map; find then answers null and every accessor answers
  // nothing.
  explicit ArgumentMap(const engine::Value& arguments) : map_(arguments.asMap()) {}

  const engine::Value* find(std::string_view key) const {
    return map_ ? map_->find(key) : nullptr;
  }
  std::optional<std::string> string(std::string_view key) const {
    const engine::Value* value = find(key);
    if (value == nullptr || !value->isString()) return std::nullopt;
    return *value->asString();
  }
  std::optional<std::int64_t> integer(std::string_view key) const {
    const engine::Value* value = find(key);
    // Unlike string and boolean, no type check comes first: asInt's own optional answers nothing
    // for a value of another type.
    return value ? value->asInt() : std::nullopt;
  }
  std::optional<bool> boolean(std::string_view key) const {
    const engine::Value* value = find(key);
    if (value == nullptr || !value->isBool()) return std::nullopt;
    return value->get<bool>();
  }

 private:
  const engine::ValueMap* map_;
};

// Window sizes arrive as 64-bit integers; anything outside what a window can be is held at
// the largest size a window may have (or zero), never wrapped.
int windowLength(std::int64_t points) {
  // kLargest is 2^24 - 1 = 16777215; e.g. 20000000 becomes 16777215, -5 becomes 0, and 800 stays
  // 800.
  constexpr std::int64_t kLargest = (1 << 24) - 1;
  return static_cast<int>(std::clamp<std::int64_t>(points, 0, kLargest));
}

std::optional<ExportSpan> spanFrom(const engine::Value& element) {
  if (!element.isMap()) return std::nullopt;
  const ArgumentMap span(element);
  // "src" stays optional, while a missing "inMs" or "outMs" becomes 0; e.g. {"inMs": 500} gives no
  // source, 500 and 0.
  return ExportSpan{span.string("src"), span.integer("inMs").value_or(0),
                    span.integer("outMs").value_or(0)};
}

// A "segments" list of span maps; nothing when it is missing, no list, or an element is no
// map.
std::optional<std::vector<ExportSpan>> spans(const engine::Value* segments) {
  if (segments == nullptr || !segments->isList()) return std::nullopt;
  std::vector<ExportSpan> read;
  for (const engine::Value& element : *segments->asList()) {
    auto span = spanFrom(element);
    // One bad element discards the whole list, so exportCut and playerLoad give nothing rather
    // than a cut with fewer spans; an empty list gives an empty vector and is accepted.
    if (!span) return std::nullopt;
    read.push_back(std::move(*span));
  }
  return read;
}

}  // namespace

std::optional<RegionRect> rectFrom(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto x = map.integer("rx");
  const auto y = map.integer("ry");
  const auto w = map.integer("rw");
  const auto h = map.integer("rh");
  // A partial rectangle, e.g. only "rx" and "ry", gives no rectangle at all; the values are not
  // checked for sign or size.
  if (!x || !y || !w || !h) return std::nullopt;
  return RegionRect{*x, *y, *w, *h};
}

bool switchedOn(const engine::Value& arguments) {
  // An "on" given as the integer 1 or the string "true" reads as false.
  return ArgumentMap(arguments).boolean("on").value_or(false);
}

std::optional<bool> cameraOverlayOn(const engine::Value& arguments) {
  // Leaves a missing or non-boolean "on" as nothing, so cameraOverlay can tell it apart from
  // false.
  return ArgumentMap(arguments).boolean("on");
}

std::optional<StartRequest> start(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto kind = map.string("kind");
  const auto id = map.integer("id");
  const auto mic = map.boolean("mic");
  const auto systemAudio = map.boolean("systemAudio");
  const auto path = map.string("path");
  // Only these five keys are required; "micDevice", "maxEdge", "fps" and the rectangle fall back
  // to none or their defaults.
  if (!kind || !id || !mic || !systemAudio || !path) return std::nullopt;
  return StartRequest{*kind,
                      *id,
                      *mic,
                      *systemAudio,
                      *path,
                      map.string("micDevice"),
                      map.integer("maxEdge").value_or(1920),
                      map.integer("fps").value_or(30),
                      rectFrom(arguments)};
}

std::optional<SurfaceSize> setWindow(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto w = map.integer("w");
  const auto h = map.integer("h");
  const auto minW = map.integer("minW");
  const auto minH = map.integer("minH");
  // All four keys must be integers before any clamping; e.g. a "w" of -10 is accepted and becomes
  // 0.
  if (!w || !h || !minW || !minH) return std::nullopt;
  return SurfaceSize{windowLength(*w), windowLength(*h), windowLength(*minW),
                     windowLength(*minH)};
}

std::optional<std::string> transcribePath(const engine::Value& arguments) {
  return ArgumentMap(arguments).string("path");
}

std::optional<std::string> recoverPartsFolder(const engine::Value& arguments) {
  return ArgumentMap(arguments).string("folder");
}

std::optional<SourceThumbnailRequest> sourceThumbnail(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto kind = map.string("kind");
  const auto id = map.integer("id");
  if (!kind || !id) return std::nullopt;
  return SourceThumbnailRequest{*kind, *id, map.integer("maxWidth").value_or(360),
                                rectFrom(arguments)};
}

std::optional<FileThumbnailRequest> thumbnail(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto path = map.string("path");
  const auto atMs = map.integer("atMs");
  if (!path || !atMs) return std::nullopt;
  return FileThumbnailRequest{*path, *atMs, map.integer("maxWidth").value_or(480)};
}

std::optional<ExportRequest> exportCut(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto path = map.string("path");
  const auto outPath = map.string("outPath");
  auto cut = spans(map.find("segments"));
  if (!path || !outPath || !cut) return std::nullopt;

  ExportRequest request{*path, *outPath, std::move(*cut), std::nullopt};
  // "look" is taken only when it is a map; any other type is ignored rather than refused, and the
  // map is copied into the request.
  if (const engine::Value* look = map.find("look"); look != nullptr && look->isMap()) {
    request.look = *look->asMap();
  }
  return request;
}

std::optional<AudioPeaksRequest> audioPeaks(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  const auto path = map.string("path");
  const auto buckets = map.integer("buckets");
  // "buckets" must be at least 1; 0 or a negative count is refused just like a missing one.
  if (!path || !buckets || *buckets < 1) return std::nullopt;
  return AudioPeaksRequest{*path, *buckets};
}

std::optional<PlayerLoad> playerLoad(const engine::Value& arguments) {
  const ArgumentMap map(arguments);
  auto path = map.string("path");
  auto cut = spans(map.find("segments"));
  if (!path || !cut) return std::nullopt;
  return PlayerLoad{std::move(*path), std::move(*cut)};
}

std::int64_t seekTarget(const engine::Value& arguments) {
  // A missing or non-integer "ms" seeks to the start.
  return ArgumentMap(arguments).integer("ms").value_or(0);
}

}  // namespace host::arguments

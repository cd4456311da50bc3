/*
 * Decodes, encodes, updates and renders look settings. fromJson tolerates null and absent members,
 * toJson writes every field, copyWith overlays the set fields of a LookChanges, and burnIn maps
 * the chosen ground to an engine::ValueMap.
 */
#include "core/editor/look_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/numbers.h"

namespace core {

namespace {

// Null and absent members are treated alike, so a stored null falls back just as a missing key
// does.
const base::Json* member(const base::Json& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::int64_t integerOr(const base::Json& object, std::string_view key, std::int64_t fallback) {
  const base::Json* value = member(object, key);
  if (value == nullptr) return fallback;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  // A float is truncated, so 12.9 reads as 12; any other type throws a TypeError worded like a
  // failed cast.
  if (value->is_number_float()) return base::truncateToInt(value->get<double>());
  throw base::TypeError(base::json_fields::castFailureText(*value, "num?"));
}

bool switchOf(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  // An absent or null switch reads as false, whatever the default object holds.
  if (value == nullptr) return false;
  if (!value->is_boolean()) throw base::TypeError(base::json_fields::castFailureText(*value, "bool?"));
  return value->get<bool>();
}

// "#" and six lower-case hexadecimal digits: the colour without its alpha byte.
std::string colorText(std::uint32_t argb) {
  char text[8];
  // Only the low 24 bits are printed, zero-padded: 0xFF00A0FF gives #00a0ff; eight bytes hold
  // seven characters and the terminator.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(argb & 0xFFFFFFu));
  return text;
}

}  // namespace

LookSettings LookSettings::fromJson(const base::Json& json) {
  // A null look yields the defaults; any other non-object throws.
  if (json.is_null()) return {};
  if (!json.is_object()) {
    throw base::TypeError(base::json_fields::castFailureText(json, "Map<String, dynamic>?"));
  }
  const LookSettings defaults;
  return LookSettings{
      .ground = integerOr(json, "ground", defaults.ground),
      .paddingPx = integerOr(json, "paddingPx", defaults.paddingPx),
      .cornerRadiusPx = integerOr(json, "cornerRadiusPx", defaults.cornerRadiusPx),
      .autoZoom = switchOf(json, "autoZoom"),
      .smoothCursor = switchOf(json, "smoothCursor"),
  };
}

base::Json LookSettings::toJson() const {
  return base::Json{{"ground", ground},
                    {"paddingPx", paddingPx},
                    {"cornerRadiusPx", cornerRadiusPx},
                    {"autoZoom", autoZoom},
                    {"smoothCursor", smoothCursor}};
}

LookSettings LookSettings::copyWith(const LookChanges& changes) const {
  return LookSettings{
      .ground = changes.ground.value_or(ground),
      .paddingPx = changes.paddingPx.value_or(paddingPx),
      .cornerRadiusPx = changes.cornerRadiusPx.value_or(cornerRadiusPx),
      .autoZoom = changes.autoZoom.value_or(autoZoom),
      .smoothCursor = changes.smoothCursor.value_or(smoothCursor),
  };
}

std::optional<engine::ValueMap> LookSettings::burnIn() const {
  // ground counts from 1 into kGroundColors with 0 meaning none; clamping makes -3 act as none and
  // a value past the table pick its last colour.
  const std::int64_t clamped = std::clamp<std::int64_t>(ground, 0, kGroundColors.size());
  if (clamped == 0) return std::nullopt;
  // Padding and corner radius reach the engine only together with a ground colour.
  return engine::ValueMap{{"ground", colorText(kGroundColors[clamped - 1])},
                          {"paddingPx", engine::Value::integer(paddingPx)},
                          {"cornerRadiusPx", engine::Value::integer(cornerRadiusPx)}};
}

}  // namespace core

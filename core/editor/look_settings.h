#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/json.h"
#include "engine/value.h"

namespace core {

// The ground colours a look can put around the picture, 32-bit ARGB; ground n is entry n-1.
inline constexpr std::array<std::uint32_t, 3> kGroundColors = {0xFFDBD5C9, 0xFFC8CFD6,
                                                               0xFF211F1B};

// The fields of a look that copyWith replaces; unset fields keep their value.
struct LookChanges {
  std::optional<std::int64_t> ground;
  std::optional<std::int64_t> paddingPx;
  std::optional<std::int64_t> cornerRadiusPx;
  std::optional<bool> autoZoom;
  std::optional<bool> smoothCursor;
};

// How an exported cut is framed: a plain ground colour around the picture, a margin and
// rounded corners. Kept in the project file under "look"; immutable, replaced as a whole.
// Sizes are pixels of the exported frame.
struct LookSettings {
  std::int64_t ground = 0;  // 0 for none, else 1..3 (kGroundColors)
  std::int64_t paddingPx = 32;
  std::int64_t cornerRadiusPx = 12;
  bool autoZoom = false;  // stored for the editor; the exporter never sees it
  bool smoothCursor = false;  // likewise

  // The stored form; null gives the defaults. Numbers are truncated to integers, and an
  // absent or null field keeps its default (false for the switches). Throws
  // base::TypeError (the runtime's cast text) for a value of another type, or when
  // `json` is neither null nor an object.
  static LookSettings fromJson(const base::Json& json);
  // {"ground", "paddingPx", "cornerRadiusPx", "autoZoom", "smoothCursor"}, in that order.
  base::Json toJson() const;
  LookSettings copyWith(const LookChanges& changes) const;
  // What the host's export takes: {"ground": "#rrggbb", "paddingPx", "cornerRadiusPx"},
  // with the ground clamped into 0..3; nothing at all for ground 0.
  std::optional<engine::ValueMap> burnIn() const;

  bool operator==(const LookSettings&) const = default;
};

}  // namespace core

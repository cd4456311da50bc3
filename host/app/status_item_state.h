#pragma once

#include <optional>
#include <string_view>

// How the tray item looks in each of its two states, apart from any tray.
namespace host {

// The item's picture: a ring with a dot while idle, a filled disc while recording.
enum class StatusSymbol { recordCircle, recordCircleFill };

// A colour with components from 0 to 1.
struct TintColour {
  double red = 0;
  double green = 0;
  double blue = 0;
  bool operator==(const TintColour&) const = default;
};

struct StatusItemAppearance {
  StatusSymbol symbol = StatusSymbol::recordCircle;
  std::optional<TintColour> tint;  // none: the desktop's own text colour
  std::string_view toggleTitle;
  bool operator==(const StatusItemAppearance&) const = default;
};

// The picture's tint while recording.
inline constexpr TintColour kRecordingTint{0.76, 0.23, 0.16};

// Idle at creation and after a stop has begun; recording after a start has succeeded.
StatusItemAppearance statusItemAppearance(bool recording);

}  // namespace host

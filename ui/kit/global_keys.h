#pragma once

// The global keys that the host grabs, as the screens write them.
namespace ui {

inline constexpr const char* kRecordStopKeys = "Super+Alt+R";
inline constexpr const char* kPauseResumeKeys = "Super+Alt+P";
inline constexpr const char* kScrapLastKeys = "Super+Alt+⌫";

}  // namespace ui

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/desktop/shareable_content.h"
#include "host/linux/ff_handles.h"
#include "host/linux/pulse_capture.h"

// The live picture of a recording, opened through libavdevice's X11 screen grabber, and the
// name of the sound source that holds what the computer plays. Opening blocks (a few round
// trips to the server), so it runs off the main thread; the input is then read by one
// thread.
namespace host {

// What the screen grabber captures: a rectangle of the root window, or one window.
struct ScreenArea {
  std::optional<std::uint32_t> window;  // when set, the window's own contents
  PixelRect rect;                       // in the root window; for a window, its size
};

// Opens x11grab for `area` at `framesPerSecond` (at least 1), cursor drawn. Throws ff::Error.
ff::InputContextPtr openScreenInput(const ScreenArea& area, int framesPerSecond);

// What the computer plays: the default output's monitor, following the default output.
inline constexpr const char* kSystemSoundSource = pulse::kDefaultOutputMonitor;

}  // namespace host

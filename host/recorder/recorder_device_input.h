#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/desktop/shareable_content.h"
#include "host/linux/ff_handles.h"

// The live inputs of a recording, opened through libavdevice: the X11 screen grabber and
// PulseAudio sources. Opening blocks (a few round trips to the servers), so it runs off
// the main thread; each opened input is then read by one thread.
namespace host {

// What the screen grabber captures: a rectangle of the root window, or one window.
struct ScreenArea {
  std::optional<std::uint32_t> window;  // when set, the window's own contents
  PixelRect rect;                       // in the root window; for a window, its size
};

// Opens x11grab for `area` at `framesPerSecond` (at least 1), cursor drawn. Throws ff::Error.
ff::InputContextPtr openScreenInput(const ScreenArea& area, int framesPerSecond);

// The PulseAudio name of the default sink's monitor: what the computer plays.
inline constexpr const char* kSystemSoundSource = "@DEFAULT_MONITOR@";
// And of that sink.
inline constexpr const char* kSystemSoundSink = "@DEFAULT_SINK@";

// Opens a PulseAudio source (a name, or "default" for the default source) delivering
// 48 kHz stereo 32-bit float samples with pts in microseconds of av_gettime's clock.
// `streamName` is what sound settings show for the recording stream. Throws ff::Error.
ff::InputContextPtr openSoundInput(const std::string& source, const std::string& streamName);

}  // namespace host

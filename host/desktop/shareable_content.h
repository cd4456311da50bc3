#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract/point_rect.h"

// A snapshot of what can be recorded: the displays and the windows on screen.
namespace host {

// One monitor. `id` is the monitor's name atom, stable while the X server runs.
struct ShareableDisplay {
  std::uint32_t id = 0;
  std::string name;
  PixelRect frame;  // in the root window
};

enum class WindowRole { normal, dialog, other };

// One viewable window of the window manager's list.
struct ShareableWindow {
  std::uint32_t id = 0;
  PixelRect frame;  // the client area in the root window
  WindowRole role = WindowRole::normal;
  std::optional<std::string> owner;  // the program's class (WM_CLASS); absent when unset
  std::string title;                 // may be empty
  std::optional<std::uint32_t> pid;  // the owning process (_NET_WM_PID); absent when unset
};

struct ShareableContent {
  std::vector<ShareableDisplay> displays;  // in the server's order
  std::vector<ShareableWindow> windows;    // front to back
  // Pixels a point, the same on every display (xcb::desktopPointPixelScale): 2 on a 200 %
  // desktop, where the toolkit's windows and the region picker's answers count in points.
  double pointPixelScale = 1;
};

// The class our own windows carry, by which they are told apart from other programs'.
inline constexpr std::string_view kOwnWindowClass = "Brevanta";

// Asks the X server now. Any thread; blocking (a few round trips). Throws CaptureError
// when no X server is reachable.
ShareableContent queryShareableContent();

}  // namespace host

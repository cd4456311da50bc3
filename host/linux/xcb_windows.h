#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::xcb {

class Connection;

// What the window manager says a client window is (_NET_WM_WINDOW_TYPE).
enum class WindowRole { normal, dialog, other };

// A managed client window, its frame in root-window pixels (without the decoration).
struct ClientWindow {
  std::uint32_t id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  WindowRole role = WindowRole::normal;
  std::optional<std::string> windowClass;  // the class part of WM_CLASS
  std::string title;                       // _NET_WM_NAME, else WM_NAME; may be empty
  std::optional<std::uint32_t> pid;        // _NET_WM_PID; absent when unset
};

// The viewable windows of the window manager's stacking list, front to back. Empty when
// no EWMH window manager runs.
std::vector<ClientWindow> viewableClientWindows(const Connection& connection);

}  // namespace host::xcb

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::xcb {

class Connection;

// One active RandR monitor, in root-window pixels.
struct Monitor {
  std::uint32_t nameAtom = 0;  // stable for the life of the X server
  std::string name;            // the output's name ("DP-1", or "screen" under Xvfb)
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

// The active monitors in the server's order. A server without RandR monitors gives the
// whole root window as one monitor named after the screen.
std::vector<Monitor> activeMonitors(const Connection& connection);

}  // namespace host::xcb

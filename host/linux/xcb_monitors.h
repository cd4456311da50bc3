#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// Pixels a point of the whole desktop: its "Xft.dpi" resource over 96, as the toolkits
// scale their windows by it (192 is a 200 % desktop); 1 when the resource is not set to a
// positive whole number. X has one such setting for all monitors.
double desktopPointPixelScale(const Connection& connection);

// The "Xft.dpi" scale of a resource database text ("name:\tvalue" lines), as above.
double pointPixelScaleOfResources(std::string_view resources);

}  // namespace host::xcb

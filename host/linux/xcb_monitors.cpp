/*
 * Describes the screen layout. activeMonitors lists RandR monitors, falling back to one monitor
 * that covers the root window. desktopPointPixelScale reads the root window's RESOURCE_MANAGER
 * text and hands it to pointPixelScaleOfResources, which parses its Xft.dpi lines.
 */
#include "host/linux/xcb_monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "host/linux/xcb_connection.h"

namespace host::xcb {
namespace {

Monitor wholeScreen(const Connection& connection) {
  const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
      connection.get(), xcb_get_geometry(connection.get(), connection.root()), nullptr));
  Monitor monitor;
  monitor.name = "screen";
  // The fallback's atom is interned from its name, so the server creates it when it is missing.
  monitor.nameAtom = connection.atom(monitor.name);
  monitor.primary = true;
  if (geometry) {
    monitor.width = geometry->width;
    monitor.height = geometry->height;
  }
  return monitor;
}

}  // namespace

std::vector<Monitor> activeMonitors(const Connection& connection) {
  // The last argument asks for active monitors only.
  const auto cookie = xcb_randr_get_monitors(connection.get(), connection.root(), 1);
  const Reply<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(connection.get(), cookie, nullptr));
  std::vector<Monitor> monitors;
  if (reply) {
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
      const xcb_randr_monitor_info_t& info = *it.data;
      monitors.push_back({info.name, connection.atomName(info.name), info.x, info.y,
                          info.width, info.height, info.primary != 0});
    }
  }
  // A failed reply or an empty list gets the whole-screen entry instead, so the result is never
  // empty.
  if (monitors.empty()) monitors.push_back(wholeScreen(connection));
  return monitors;
}

double pointPixelScaleOfResources(std::string_view resources) {
  constexpr std::string_view kKey = "Xft.dpi:";
  constexpr double kBaseDpi = 96;
  double scale = 1;
  while (!resources.empty()) {
    const std::size_t end = std::min(resources.find('\n'), resources.size());
    std::string_view line = resources.substr(0, end);
    // The newline is consumed too; the last line may have none, so the removed length is clamped
    // to what is left.
    resources.remove_prefix(std::min(end + 1, resources.size()));
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    int dpi = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    // As toolkits read it: a later line wins, a value that is not a whole number is none.
    if (error == std::errc() && rest == line.data() + line.size() && dpi > 0) {
      // For example "Xft.dpi:\t144" gives 144 / 96 = 1.5.
      scale = dpi / kBaseDpi;
    }
  }
  return scale;
}

double desktopPointPixelScale(const Connection& connection) {
  constexpr std::uint32_t kMaxResourceWords = 1 << 18;  // 1 MiB: far beyond any database
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection.get(),
      xcb_get_property(connection.get(), 0, connection.root(), XCB_ATOM_RESOURCE_MANAGER,
                       XCB_ATOM_STRING, 0, kMaxResourceWords),
      nullptr));
  // No property, or anything other than 8-bit text, means no scale: 1.
  if (!reply || reply->format != 8) return 1;
  return pointPixelScaleOfResources(
      std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))));
}

}  // namespace host::xcb

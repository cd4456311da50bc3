#include "host/linux/xcb_monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "host/linux/xcb_connection.h"

namespace host::xcb {
namespace {

Monitor wholeScreen(const Connection& connection) {
  const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
      connection.get(), xcb_get_geometry(connection.get(), connection.root()), nullptr));
  Monitor monitor;
  monitor.name = "screen";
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
  if (monitors.empty()) monitors.push_back(wholeScreen(connection));
  return monitors;
}

}  // namespace host::xcb

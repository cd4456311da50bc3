/*
 * Builds the snapshot over one X connection: first the point scale, then each active monitor, with
 * its name atom as its id, then each viewable client window, with its class and title moved into
 * the entry.
 */
#include "host/desktop/shareable_content.h"

#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_monitors.h"
#include "host/linux/xcb_windows.h"

namespace host {
namespace {

WindowRole roleOf(xcb::WindowRole role) {
  switch (role) {
    case xcb::WindowRole::normal: return WindowRole::normal;
    case xcb::WindowRole::dialog: return WindowRole::dialog;
    case xcb::WindowRole::other: return WindowRole::other;
  }
  // Reached only for a value outside the enumerators, which then counts as other, a role the
  // listing leaves out.
  return WindowRole::other;
}

}  // namespace

ShareableContent queryShareableContent() {
  const xcb::Connection connection = xcb::Connection::open();
  ShareableContent content;
  content.pointPixelScale = xcb::desktopPointPixelScale(connection);
  for (const xcb::Monitor& monitor : xcb::activeMonitors(connection)) {
    content.displays.push_back(
        {monitor.nameAtom, monitor.name, {monitor.x, monitor.y, monitor.width, monitor.height}});
  }
  for (xcb::ClientWindow& window : xcb::viewableClientWindows(connection)) {
    content.windows.push_back({window.id,
                               {window.x, window.y, window.width, window.height},
                               roleOf(window.role),
                               std::move(window.windowClass),
                               std::move(window.title),
                               window.pid});
  }
  return content;
}

}  // namespace host

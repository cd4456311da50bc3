#include "host/desktop/window_wishes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <QWidget>
#include <xcb/xcb.h>

#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_toolkit.h"

namespace host {
namespace {

xcb_atom_t atomOf(xcb_connection_t* connection, const std::string& name) {
  const xcb::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.c_str()),
      nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Replaces the property `name` of `window` with one 32-bit value of `type`, on Qt's own
// connection: after what Qt wrote when it made the window, and before Qt maps it.
void replaceProperty(QWidget& window, const std::string& name, xcb_atom_t type,
                     std::uint32_t value) {
  xcb_connection_t* connection = xcb::toolkitConnection();
  if (connection == nullptr) return;  // no window manager to ask
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                      atomOf(connection, name), type, 32, 1, &value);
}

}  // namespace

void showOnAllDesktops(QWidget& window) {
  // The desktop number that means every desktop.
  constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
  replaceProperty(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, kAllDesktops);
}

void standAsDesktop(QWidget& window) {
  if (xcb_connection_t* connection = xcb::toolkitConnection()) {
    replaceProperty(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM,
                    atomOf(connection, "_NET_WM_WINDOW_TYPE_DESKTOP"));
  }
}

}  // namespace host

/*
 * Tells the overlays two things about the desktop. It finds the screen to cover by asking the
 * toolkit. It checks for a compositing manager by asking the X server, over a short-lived XCB
 * connection of its own, who owns the selection that marks one.
 */
#include "host/overlays/overlay_screen.h"

#include <cstdint>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <xcb/xcb.h>

#include "host/linux/xcb_connection.h"

namespace host {

QScreen* mainScreen() {
  if (QWindow* focused = QGuiApplication::focusWindow()) {
    if (QScreen* screen = focused->screen()) return screen;
  }
  return QGuiApplication::primaryScreen();
}

bool compositorRunning() {
  int screenNumber = 0;
  // The unique_ptr disconnects on every return below, the error returns included. xcb_connect
  // fills screenNumber with the display's screen, which names the selection: screen 0 gives
  // _NET_WM_CM_S0.
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
  const xcb::Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      connection.get(),
      xcb_intern_atom(connection.get(), 1, std::uint16_t(name.size()), name.c_str()), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const xcb::Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace host

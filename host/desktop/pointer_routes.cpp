#include "host/desktop/pointer_routes.h"

#include <cstdint>

#include <QWidget>
#include <xcb/xcb.h>

#include "host/linux/xcb_toolkit.h"

namespace host {
namespace {

constexpr std::uint32_t kPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS |
                                         XCB_EVENT_MASK_BUTTON_RELEASE |
                                         XCB_EVENT_MASK_POINTER_MOTION;

}  // namespace

void swallowPointer(QWidget& window) {
  xcb_connection_t* connection = xcb::toolkitConnection();
  if (connection == nullptr) return;
  // A child that covers the whole window (the window clips it), that nobody listens to and
  // that passes nothing on to the window Qt listens to: the server then delivers what
  // happens over it to no one, or to the window that holds the pointer.
  constexpr std::uint16_t kLargest = 0x7fff;
  const xcb_window_t shield = xcb_generate_id(connection);
  const std::uint32_t doNotPropagate = kPointerEvents;
  xcb_create_window(connection, 0, shield, xcb_window_t(window.winId()), 0, 0, kLargest,
                    kLargest, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_DONT_PROPAGATE, &doNotPropagate);
  xcb_map_window(connection, shield);
}

}  // namespace host

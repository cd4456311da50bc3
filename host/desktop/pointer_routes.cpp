#include "host/desktop/pointer_routes.h"

#include <cstdint>

#include <QWidget>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_toolkit.h"

namespace host {
namespace {

constexpr std::uint32_t kPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS |
                                         XCB_EVENT_MASK_BUTTON_RELEASE |
                                         XCB_EVENT_MASK_POINTER_MOTION;

}  // namespace

void letPointerThrough(QWidget& window) {
  xcb_connection_t* connection = xcb::toolkitConnection();
  if (connection == nullptr) return;
  // An empty input shape: no part of the window takes the pointer.
  xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                       XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window.winId()), 0, 0, 0,
                       nullptr);
}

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

bool holdPointer(QWidget& window) {
  xcb_connection_t* connection = xcb::toolkitConnection();
  if (connection == nullptr) return false;
  // With owner events, the server reports what happens over the program's own windows
  // (the palette with its stop button, the camera bubble) to them as usual, and only the
  // rest to `window`. Qt's own grab would take those clicks away from them as well.
  const xcb::Reply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
      connection,
      xcb_grab_pointer(connection, 1, xcb_window_t(window.winId()), kPointerEvents,
                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                       XCB_CURSOR_NONE, XCB_CURRENT_TIME),
      nullptr));
  return grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
}

void releasePointer() {
  if (xcb_connection_t* connection = xcb::toolkitConnection()) {
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }
}

}  // namespace host

/*
 * Creates real top-level X windows through xcb, each on a connection of its own. Each window
 * carries the WM_CLASS, _NET_WM_NAME, _NET_WM_WINDOW_TYPE and _NET_WM_PID properties that decide
 * whether a window is listed. All properties are set before mapping, so the window manager sees
 * them when it first takes the window up. Requests are only flushed, never waited on, so callers
 * must poll until the window appears. Destruction removes the window and closes its connection.
 */
#pragma once

// Top-level windows of a separate X client, with the properties by which programs are told
// apart, for tests of what the host lists and grabs.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include <xcb/xcb.h>

namespace source_testing {

// Defaults describe a 400×300 normal window with no title; the type is an atom name, interned when
// the window is built.
struct WindowSpec {
  std::optional<std::string> windowClass;  // WM_CLASS's class part; none leaves it unset
  std::string title;
  int width = 400;
  int height = 300;
  std::string type = "_NET_WM_WINDOW_TYPE_NORMAL";
  std::uint32_t color = 0x00ff0000;  // background, 0xRRGGBB
  std::optional<std::uint32_t> pid;  // _NET_WM_PID
};

// Mapped on construction, destroyed with its own connection.
class TestWindow {
 public:
  // A null display name makes xcb use the DISPLAY variable; a connection error throws before any
  // request is sent.
  explicit TestWindow(const WindowSpec& spec) : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("no X display");
    // Uses the first screen of the setup, and its root as parent.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    id_ = xcb_generate_id(connection_);
    // The single value matches the single XCB_CW_BACK_PIXEL bit in the mask below.
    const std::uint32_t values[] = {spec.color};
    // Sizes are cast to the 16 bits the X protocol carries for width and height.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen->root, 0, 0,
                      static_cast<std::uint16_t>(spec.width), static_cast<std::uint16_t>(spec.height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    if (spec.windowClass) {
      const std::string instance = "test";
      // WM_CLASS holds instance and class as two NUL-terminated strings in one property, so the
      // length counts both NULs; the instance is always "test".
      std::string both = instance + '\0' + *spec.windowClass + '\0';
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id_, XCB_ATOM_WM_CLASS,
                          XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(both.size()), both.data());
    }
    // An empty title leaves _NET_WM_NAME unset rather than set to nothing.
    if (!spec.title.empty()) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id_, atom("_NET_WM_NAME"),
                          atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(spec.title.size()),
                          spec.title.data());
    }
    // The window type is always set, as one 32-bit atom.
    const std::uint32_t type = atom(spec.type);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id_, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    if (spec.pid) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id_, atom("_NET_WM_PID"),
                          XCB_ATOM_CARDINAL, 32, 1, &*spec.pid);
    }
    // Mapped only after every property is in place.
    xcb_map_window(connection_, id_);
    // Requests sit in xcb's buffer until flushed; without this the server would not see the window
    // yet.
    xcb_flush(connection_);
  }
  ~TestWindow() {
    xcb_destroy_window(connection_, id_);
    xcb_flush(connection_);
    xcb_disconnect(connection_);
  }
  // Copying is refused because two copies would destroy the same window and disconnect the same
  // connection.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  std::uint32_t id() const { return id_; }

  // Asks the window manager to put the window at (x, y) of the root window, above others.
  void moveTo(int x, int y) {
    // Values follow the bit order of the mask: x, then y, then the stack mode.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, id_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(connection_);
  }

 private:
  // Interns the name, creating the atom if it does not exist yet, and waits for the reply. A
  // failed request gives 0, and the reply, allocated by xcb, is released with free.
  std::uint32_t atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const std::uint32_t value = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return value;
  }

  // Opened in the constructor and closed in the destructor.
  xcb_connection_t* connection_;
  std::uint32_t id_ = 0;
};

}  // namespace source_testing

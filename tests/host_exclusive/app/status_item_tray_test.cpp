// The tray item on a real X server whose tray starts after the program: the item docks
// into it. Exclusive, as the tray is the whole desktop's.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "host/app/status_item.h"
#include "support/run_task.h"

namespace host {
namespace {

constexpr std::uint32_t kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
  const auto length = static_cast<std::uint16_t>(name.size());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, length, name.c_str()), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// A tray manager as the system tray protocol has it: owns the screen's tray selection,
// announces itself on the root window and notes the windows that ask to be docked.
class TrayManager {
 public:
  TrayManager() : connection_(xcb_connect(nullptr, &screenNumber_)) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    opcode_ = internAtom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t selection =
        internAtom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber_));
    xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);

    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root;
    manager.type = internAtom(connection_, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window_;
    xcb_send_event(connection_, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(connection_);
  }
  ~TrayManager() {
    xcb_destroy_window(connection_, window_);  // gives the selection up
    xcb_disconnect(connection_);
  }
  TrayManager(const TrayManager&) = delete;
  TrayManager& operator=(const TrayManager&) = delete;

  // The window that asked to be docked, once one has.
  std::optional<xcb_window_t> docked() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == opcode_ && message->data.data32[1] == kRequestDock) {
          docked_ = message->data.data32[2];
        }
      }
      std::free(event);
    }
    return docked_;
  }

 private:
  int screenNumber_ = 0;
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_atom_t opcode_ = XCB_ATOM_NONE;
  std::optional<xcb_window_t> docked_;
};

TEST(StatusItemTray, ATrayThatStartsAfterTheProgramShowsTheItem) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test desktop has no tray";
  StatusItemController item(StatusItemActions{});
  testing_support::drainEvents();

  TrayManager tray;
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return tray.docked().has_value(); }));
  EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
}

}  // namespace
}  // namespace host

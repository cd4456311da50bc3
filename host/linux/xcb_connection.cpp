/*
 * Wraps one connection to the X display. open connects to the display named by the environment and
 * finds the root window of the screen that name selects. The other methods make blocking
 * request-and-reply round trips or read events, with an optional wait on the connection's socket.
 * A failed connect, a missing screen, or a connection found broken while reading events throws
 * CaptureError.
 */
#include "host/linux/xcb_connection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host::xcb {

void Connection::Disconnect::operator()(xcb_connection_t* connection) const noexcept {
  xcb_disconnect(connection);
}

Connection::~Connection() = default;

Connection Connection::open() {
  int screenNumber = 0;
  // xcb_connect returns a connection object even when it fails, so the error is read from it
  // rather than tested by null.
  std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, &screenNumber));
  if (const int error = xcb_connection_has_error(connection.get()); error != 0) {
    throw CaptureError(messages::cannotConnectToDisplay(error));
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // Walks the screen list to the number chosen by the display name: ":0.1" gives screenNumber 1
  // and skips one screen. A number beyond the list leaves rem at 0 and throws.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) throw CaptureError(std::string(messages::kDisplayHasNoScreen));
  const std::uint32_t root = screens.data->root;
  return Connection(std::move(connection), root);
}

std::uint32_t Connection::atom(const std::string& name) const {
  const auto cookie = xcb_intern_atom(get(), 0, static_cast<std::uint16_t>(name.size()),
                                      name.data());
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(get(), cookie, nullptr));
  // A failed intern gives 0, which X uses as "no atom".
  return reply ? reply->atom : 0;
}

std::string Connection::atomName(std::uint32_t atom) const {
  const Reply<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(get(), xcb_get_atom_name(get(), atom), nullptr));
  // An unknown atom or a failed request gives an empty string.
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

void Connection::sync() const {
  // A round trip with a cheap request: once its reply is back, the server has handled every
  // earlier request on this connection.
  const Reply<xcb_get_input_focus_reply_t> ignored(
      xcb_get_input_focus_reply(get(), xcb_get_input_focus(get()), nullptr));
}

std::optional<Event> Connection::nextEvent(std::chrono::milliseconds timeout) const {
  xcb_generic_event_t* event = xcb_poll_for_event(get());
  // An event already queued is returned without waiting; otherwise a positive timeout waits on the
  // socket for at most that long and checks once more, while a zero timeout never waits.
  if (event == nullptr && timeout.count() > 0) {
    pollfd socket{xcb_get_file_descriptor(get()), POLLIN, 0};
    ::poll(&socket, 1, static_cast<int>(timeout.count()));
    event = xcb_poll_for_event(get());
  }
  if (event != nullptr) return Event(Reply<std::uint8_t>(reinterpret_cast<std::uint8_t*>(event)));
  // No event and a broken connection is an error, not a quiet timeout.
  if (const int error = xcb_connection_has_error(get()); error != 0) {
    throw CaptureError(messages::lostConnectionToDisplay(error));
  }
  return std::nullopt;
}

int Connection::fileDescriptor() const { return xcb_get_file_descriptor(get()); }

}  // namespace host::xcb

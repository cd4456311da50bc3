#include "host/linux/xcb_window_pixmap.h"

#include <optional>
#include <string>

#include <QRegion>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/xcb_damage.h"

namespace host::xcb {
namespace {

// Naming a window's picture came with version 0.2.
bool canNamePictures(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
  if (extension == nullptr || extension->present == 0) return false;
  const Reply<xcb_composite_query_version_reply_t> version(
      xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
  return version && (version->major_version > 0 || version->minor_version >= 2);
}

[[noreturn]] void windowGone() {
  throw CaptureError(std::string(messages::kWindowNoLongerAvailable));
}

}  // namespace

std::unique_ptr<WindowPixmap> WindowPixmap::open(std::uint32_t window) {
  Connection connection = Connection::open();
  xcb_connection_t* c = connection.get();
  if (!canNamePictures(c)) return nullptr;
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) windowGone();
  std::unique_ptr<WindowPixmap> picture(
      new WindowPixmap(std::move(connection), window, geometry->border_width));
  const Connection& server = picture->connection_;

  // The server reports what is on screen of the window as drawn the moment the watch
  // begins; the rest is what its program has to draw once the window is redirected.
  std::optional<DamageReports> drawn = DamageReports::watch(server, window);
  QRegion hidden(0, 0, geometry->width, geometry->height);
  if (drawn) {
    while (std::optional<Event> event = server.nextEvent()) drawn->take(*event);
    hidden -= drawn->drawn();
  }

  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(server.get(), window, XCB_CW_EVENT_MASK, &events);
  xcb_composite_redirect_window(server.get(), window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  if (!picture->name()) windowGone();
  if (!drawn) return picture;
  // What the server itself painted while redirecting (a background) is not the program's
  // drawing; it came before the answer that naming waited for.
  while (std::optional<Event> event = server.nextEvent()) {
    picture->handle(*event);
    drawn->take(*event);
  }
  drawn->forget();
  const auto deadline = std::chrono::steady_clock::now() + kRepaintWait;
  while (!hidden.subtracted(drawn->drawn()).isEmpty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (std::optional<Event> event = server.nextEvent(left)) {
      picture->handle(*event);
      drawn->take(*event);
    }
  }
  return picture;
}

bool WindowPixmap::follow() {
  while (std::optional<Event> event = connection_.nextEvent()) handle(*event);
  if (renamePending_ && !destroyed_) name();
  return !destroyed_;
}

bool WindowPixmap::name() {
  xcb_connection_t* c = connection_.get();
  const xcb_pixmap_t named = xcb_generate_id(c);
  if (Reply<xcb_generic_error_t>(
          xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window_, named)))) {
    return false;
  }
  // The picture's own size, whatever resizes are still on their way as events.
  const Reply<xcb_get_geometry_reply_t> size(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, named), nullptr));
  if (!size) return false;
  if (pixmap_ != 0) xcb_free_pixmap(c, pixmap_);
  pixmap_ = named;
  area_ = QRect(border_, border_, size->width - 2 * border_, size->height - 2 * border_);
  renamePending_ = false;
  return true;
}

void WindowPixmap::handle(const Event& event) {
  switch (event.kind()) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = event.as<xcb_configure_notify_event_t>();
      if (configure.window != window_) break;
      border_ = configure.border_width;
      // A move leaves the picture as it is; a new size comes with a new one.
      if (QSize(configure.width, configure.height) != area_.size()) renamePending_ = true;
      break;
    }
    case XCB_MAP_NOTIFY:
      // Taken off screen, the window lost its picture; mapped again, it has a new one.
      if (event.as<xcb_map_notify_event_t>().window == window_) renamePending_ = true;
      break;
    case XCB_DESTROY_NOTIFY:
      if (event.as<xcb_destroy_notify_event_t>().window == window_) destroyed_ = true;
      break;
    default:
      break;
  }
}

}  // namespace host::xcb

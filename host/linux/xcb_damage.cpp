/*
 * Collects the server's DAMAGE reports for one drawable into a growing QRegion. watch() checks the
 * extension, agrees on its version, creates a damage object that reports raw rectangles, and
 * syncs. The owner then passes each event it reads to take(), which keeps only this watch's
 * notifications. The destructor destroys the damage object unless this instance was moved from.
 */
#include "host/linux/xcb_damage.h"

#include <utility>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "host/linux/xcb_connection.h"

namespace host::xcb {

std::optional<DamageReports> DamageReports::watch(const Connection& connection,
                                                  std::uint32_t drawable) {
  xcb_connection_t* c = connection.get();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
  if (extension == nullptr || extension->present == 0) return std::nullopt;
  // The server answers no other request of the extension before the client's version.
  const Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
      c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
      nullptr));
  if (!version) return std::nullopt;
  const xcb_damage_damage_t damage = xcb_generate_id(c);
  xcb_damage_create(c, damage, drawable, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  connection.sync();
  // The notify event's number is the extension's first event plus its offset; take() compares each
  // event's kind() against it.
  return DamageReports(connection, damage,
                       static_cast<std::uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY));
}

DamageReports::DamageReports(DamageReports&& other) noexcept
    : connection_(other.connection_),
      damage_(std::exchange(other.damage_, 0)),
      notifyEvent_(other.notifyEvent_),
      drawn_(std::move(other.drawn_)) {}

DamageReports::~DamageReports() {
  if (damage_ == 0) return;
  // Gone already with its drawable when that was destroyed; the server's complaint is
  // an event nobody needs.
  xcb_damage_destroy(connection_.get(), damage_);
  // Flushed here because no later request may follow to carry the destroy to the server.
  xcb_flush(connection_.get());
}

bool DamageReports::take(const Event& event) {
  if (event.kind() != notifyEvent_) return false;
  const auto& report = event.as<xcb_damage_notify_event_t>();
  if (report.damage != damage_) return false;
  // Raw-rectangle reports bring one rectangle per event; rectangles that overlap merge in the
  // region.
  drawn_ += QRect(report.area.x, report.area.y, report.area.width, report.area.height);
  return true;
}

}  // namespace host::xcb

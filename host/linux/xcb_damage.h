#pragma once

#include <cstdint>
#include <optional>

#include <QRegion>

namespace host::xcb {

class Connection;
class Event;

// What is drawn into one drawable from now on, as the server reports it (the DAMAGE
// extension). Borrows `connection`, whose events its owner reads and hands to take(); one
// thread at a time.
class DamageReports {
 public:
  // Nothing when the server has no DAMAGE extension. Waits for the server, so that the
  // first reports to follow are those of the watch's start: the server reports the whole
  // of what is on screen of the drawable then (for a window, the part no other window
  // covers), as if it had just been drawn.
  static std::optional<DamageReports> watch(const Connection& connection,
                                            std::uint32_t drawable);
  DamageReports(DamageReports&& other) noexcept;
  DamageReports& operator=(DamageReports&&) = delete;
  ~DamageReports();

  // Adds the rectangle of `event` to drawn() when it is one of this watch's reports;
  // false for any other event.
  bool take(const Event& event);
  // Forgets what was drawn so far.
  void forget() { drawn_ = QRegion(); }

  // What was drawn since the watch began or forget(), in the drawable's coordinates.
  const QRegion& drawn() const { return drawn_; }

 private:
  DamageReports(const Connection& connection, std::uint32_t damage, std::uint8_t notifyEvent)
      : connection_(connection), damage_(damage), notifyEvent_(notifyEvent) {}

  const Connection& connection_;
  std::uint32_t damage_ = 0;  // 0 once moved from
  std::uint8_t notifyEvent_ = 0;
  QRegion drawn_;
};

}  // namespace host::xcb

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

class QSocketNotifier;

namespace host::xcb {
class Connection;
class DamageReports;
}  // namespace host::xcb

// Without a compositor nothing keeps what lies beneath a window: when one of ours leaves
// the screen, the area it covered shows what it showed until the windows there have drawn
// it again. A still of the screen (the region picker's sheet, a region's thumbnail) waits
// for that. Main thread only.
namespace host {

class ScreenRepaints final : public QObject {
 public:
  // How long a window's area is waited for at most: a program that does not draw leaves
  // what it had.
  static constexpr std::chrono::milliseconds kWait{300};

  // Follows every top-level window and dialog of this program that is hidden from now on,
  // through the X server's reports of what is drawn (nothing without the DAMAGE extension).
  ScreenRepaints();
  ~ScreenRepaints() override;

  // Runs `then` once every area our windows left has been drawn again since, or kWait
  // after each was left; at once when none is waited for. Dropped when `context` goes
  // first.
  void whenRepainted(QObject& context, std::function<void()> then);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Left {
    QRegion area;  // root-window pixels not drawn again yet
    std::chrono::steady_clock::time_point deadline;
  };
  struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
  };

  // Begins waiting for `area`, which a window is about to leave.
  void follow(const QRect& area);
  // Listens to the server's reports; those that came by now are not about the next area.
  void watch();
  // Takes away from each area what the reports that came say was drawn.
  void takeReports();
  void readReports();
  // Drops the areas drawn again or waited for long enough; runs the waiters once none is left.
  void update();

  std::unique_ptr<xcb::Connection> connection_;  // opened when first needed
  std::unique_ptr<QSocketNotifier> readable_;    // the connection's, enabled while watching
  std::unique_ptr<xcb::DamageReports> reports_;  // while an area is waited for
  QTimer deadline_;
  std::vector<Left> left_;
  std::vector<Waiter> waiters_;
};

}  // namespace host

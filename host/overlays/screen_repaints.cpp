#include "host/overlays/screen_repaints.h"

#include <algorithm>
#include <exception>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>

#include "base/errors.h"
#include "base/log.h"
#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_damage.h"

namespace host {
namespace {

// The toolkit keeps a screen's corner where the X server has it and scales sizes.
QRect framePixels(const QWindow& window) {
  const QRect frame = window.frameGeometry();
  const QScreen* screen = window.screen();
  if (screen == nullptr) return frame;
  const QPoint origin = screen->geometry().topLeft();
  const qreal ratio = window.devicePixelRatio();
  return QRect(origin + (frame.topLeft() - origin) * ratio, frame.size() * ratio);
}

}  // namespace

ScreenRepaints::ScreenRepaints() {
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { update(); });
  QCoreApplication::instance()->installEventFilter(this);
}

ScreenRepaints::~ScreenRepaints() = default;

bool ScreenRepaints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Hide) return false;
  // A window hears that it is hidden before the toolkit asks the server to take it off the
  // screen, so what is drawn after it left is all reported.
  const auto* window = qobject_cast<QWindow*>(watched);
  if (window == nullptr || !window->isTopLevel() || !window->isExposed()) return false;
  if (window->type() != Qt::Window && window->type() != Qt::Dialog) return false;
  follow(framePixels(*window));
  return false;
}

void ScreenRepaints::follow(const QRect& area) {
  try {
    watch();
  } catch (...) {
    base::debugLog("screen repaints: cannot watch the screen: " + base::describeCurrentFailure());
  }
  if (!reports_) return;
  left_.push_back({QRegion(area), std::chrono::steady_clock::now() + kWait});
  update();
}

void ScreenRepaints::watch() {
  if (!connection_) {
    connection_ = std::make_unique<xcb::Connection>(xcb::Connection::open());
    readable_ = std::make_unique<QSocketNotifier>(connection_->fileDescriptor(),
                                                  QSocketNotifier::Read);
    connect(readable_.get(), &QSocketNotifier::activated, this, [this] { readReports(); });
  }
  if (reports_) {
    connection_->sync();
    takeReports();
  } else if (std::optional<xcb::DamageReports> reports =
                 xcb::DamageReports::watch(*connection_, connection_->root())) {
    reports_ = std::make_unique<xcb::DamageReports>(std::move(*reports));
    // The watch begins by reporting the whole screen as drawn.
    takeReports();
  }
  readable_->setEnabled(reports_ != nullptr);
}

void ScreenRepaints::takeReports() {
  while (std::optional<xcb::Event> event = connection_->nextEvent()) reports_->take(*event);
  for (Left& left : left_) left.area -= reports_->drawn();
  reports_->forget();
}

void ScreenRepaints::readReports() {
  if (!reports_) return;
  try {
    takeReports();
  } catch (...) {
    // The server went away: there is nothing left to wait for.
    base::debugLog("screen repaints: " + base::describeCurrentFailure());
    left_.clear();
  }
  update();
}

void ScreenRepaints::update() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(left_, [&](const Left& left) { return left.area.isEmpty() || left.deadline <= now; });
  if (!left_.empty()) {
    // Every area waits as long, so the first left is the first due.
    deadline_.start(std::chrono::ceil<std::chrono::milliseconds>(left_.front().deadline - now));
    return;
  }
  // Nothing to wait for: the screen's drawing is not listened to meanwhile.
  deadline_.stop();
  reports_.reset();
  if (readable_) readable_->setEnabled(false);
  for (Waiter& waiter : std::exchange(waiters_, {})) {
    if (!waiter.context) continue;
    try {
      waiter.then();
    } catch (...) {
      base::warningLog("screen repaints: " + base::describeCurrentFailure());
    }
  }
}

void ScreenRepaints::whenRepainted(QObject& context, std::function<void()> then) {
  if (left_.empty()) return then();
  waiters_.push_back({&context, std::move(then)});
}

}  // namespace host

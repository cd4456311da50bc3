#include "host/desktop/clean_desktop_backdrop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "host/desktop/clean_desktop_files.h"
#include "host/desktop/pointer_routes.h"
#include "host/desktop/window_wishes.h"

namespace host {

class BackdropWindow final : public QWidget {
 public:
  // Not a tool window: Qt makes those transient for a hidden window of ours, and window
  // managers then lift them with our other windows (openbox even into their layer).
  explicit BackdropWindow(const QImage& picture)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                             Qt::WindowDoesNotAcceptFocus),
        picture_(picture) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
  }

  void setPicture(const QImage& picture) {
    picture_ = picture;
    update();
  }

  void fit(QScreen* screen) {
    setScreen(screen);
    setGeometry(screen->geometry());
  }

 protected:
  bool event(QEvent* event) override {
    // Asked of every native window Qt makes for it, as moving it to another screen makes a
    // new one.
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0) {
      // An undecorated window that fills a monitor is taken for a full-screen one and
      // lifted above all others (openbox does so while the focus is on another monitor); a
      // desktop window is kept at the bottom whatever has the focus. "Stays on bottom"
      // remains for window managers that know no desktop windows.
      standAsDesktop(*this);
      // Clicks reach neither the hidden icons below nor this picture, and a drawing sheet
      // that holds the pointer gets them.
      swallowPointer(*this);
    }
    return QWidget::event(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (picture_.isNull()) {
      painter.fillRect(rect(), backdropColour());
    } else {
      painter.drawImage(rect(), picture_);
    }
  }

 private:
  QImage picture_;
};

BackdropWindows::BackdropWindows() = default;

BackdropWindows::~BackdropWindows() { hide(); }

void BackdropWindows::show(QImage picture) {
  picture_ = std::move(picture);
  if (shown()) {
    for (auto& [screen, window] : windows_) window->setPicture(picture_);
    return;
  }
  screenWatch_ = std::make_unique<QObject>();
  QObject::connect(qApp, &QGuiApplication::screenAdded, screenWatch_.get(),
                   [this](QScreen* screen) { cover(screen); });
  QObject::connect(qApp, &QGuiApplication::screenRemoved, screenWatch_.get(),
                   [this](QScreen* screen) { uncover(screen); });
  for (QScreen* screen : QGuiApplication::screens()) cover(screen);
}

void BackdropWindows::hide() {
  screenWatch_.reset();
  windows_.clear();
}

void BackdropWindows::cover(QScreen* screen) {
  if (windows_.contains(screen)) return;
  auto window = std::make_unique<BackdropWindow>(picture_);
  window->fit(screen);
  QObject::connect(screen, &QScreen::geometryChanged, screenWatch_.get(),
                   [raw = window.get(), screen] { raw->fit(screen); });
  window->show();
  windows_.emplace(screen, std::move(window));
}

void BackdropWindows::uncover(QScreen* screen) { windows_.erase(screen); }

}  // namespace host

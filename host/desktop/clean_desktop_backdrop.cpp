#include "host/desktop/clean_desktop_backdrop.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "host/desktop/clean_desktop_files.h"

namespace host {

class BackdropWindow final : public QWidget {
 public:
  explicit BackdropWindow(const QImage& picture)
      // A tool window stays out of task bars; "stays on bottom" asks the window manager for
      // the layer below ordinary windows but above the desktop's own icon window.
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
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

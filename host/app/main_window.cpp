/*
 * Hosts the engine's content in the main window and keeps a minimum size that counts the whole
 * frame. That minimum is stored as a frame size and turned into a content minimum by subtracting
 * the decorations. The decorations are zero until the window manager frames the window, so the
 * minimum is worked out again on show, move and resize events. applySurface sets the content to a
 * requested size and places the frame with frameForSurface inside the screen's available area.
 */
#include "host/app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "host/bridge/capture_bridge.h"

namespace host {

MainWindow::MainWindow(CaptureServices services, const PlayerEndpointFactory& makePlayer)
    : engine_(std::make_unique<engine::Engine>()) {
  setWindowTitle(QStringLiteral("Brevanta"));
  setCentralWidget(engine_->content());
  resize(kContentSize);
  setMinimumFrameSize(kMinimumFrameSize);
  centreOnScreen();

  captureBridge_ =
      std::make_unique<CaptureBridge>(engine_->hostMessenger(), this, std::move(services));
  if (makePlayer) playerBridge_ = makePlayer(engine_->hostMessenger());
  if (playerBridge_) {
    engine_->views().registerViewFactory(kPlayerViewType, playerBridge_->viewFactory());
  }
}

MainWindow::~MainWindow() {
  // The application's widgets go first, while the bridges and the engine they talk
  // through still exist; then the bridges, then the engine (member order).
  delete takeCentralWidget();
}

std::string MainWindow::startApplication() { return engine_->run(); }

void MainWindow::startApplication(engine::AppEntry entry) { engine_->run(entry); }

void MainWindow::applySurface(const SurfaceSize& size) {
  setMinimumFrameSize(QSize(size.minW, size.minH));
  const QSize extra = decorations();
  // For example, a 400x600 surface with 2x30 decorations asks for a 402x630 frame.
  const QSize frameSize(size.w + extra.width(), size.h + extra.height());
  std::optional<QRect> visibleArea;
  if (QScreen* screen = this->screen()) visibleArea = screen->availableGeometry();
  const QRect frame = frameForSurface(frameGeometry(), frameSize, visibleArea);
  move(frame.topLeft());
  resize(frame.size() - extra);
}

void MainWindow::setMinimumFrameSize(const QSize& size) {
  minimumFrameSize_ = size;
  applyMinimumFrameSize();
}

void MainWindow::centreOnScreen() {
  QScreen* screen = this->screen();
  if (screen == nullptr) return;
  QRect frame(QPoint(), size() + decorations());
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void MainWindow::bringToFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window. exit(0) makes QApplication::exec return in main, and main
  // then destroys the window.
  event->ignore();
  QCoreApplication::exit(0);
}

bool MainWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      applyMinimumFrameSize();
      break;
    default:
      break;
  }
  return QMainWindow::event(event);
}

// Zero until the window manager has framed the window.
QSize MainWindow::decorations() const { return frameGeometry().size() - geometry().size(); }

void MainWindow::applyMinimumFrameSize() {
  // A 380x540 frame minimum with 0x30 decorations gives a 380x510 content minimum; negative parts
  // clamp to zero. The comparison skips calls that would change nothing.
  const QSize content = (minimumFrameSize_ - decorations()).expandedTo(QSize(0, 0));
  if (minimumSize() != content) setMinimumSize(content);
}

}  // namespace host

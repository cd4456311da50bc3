#include "host/app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "host/app/hotkey_center.h"
#include "host/app/single_instance.h"
#include "host/app/status_item.h"
#include "host/bridge/capture_bridge.h"
#include "host/bridge/player_bridge.h"
#include "host/desktop/clean_desktop.h"
#include "host/desktop/source_service.h"
#include "host/media/file_thumbnail.h"
#include "host/media/media_service.h"
#include "host/overlays/annotate_overlay.h"
#include "host/overlays/camera_overlay.h"
#include "host/overlays/region_picker.h"
#include "host/recorder/recorder_service.h"
#include "host/speech/speech_service.h"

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
  const QSize content = (minimumFrameSize_ - decorations()).expandedTo(QSize(0, 0));
  if (minimumSize() != content) setMinimumSize(content);
}

CaptureServices makeSystemCaptureServices() {
  CaptureServices services;
  services.application = makeApplicationControl();
  installMediaServices(services);
  services.recording = std::make_unique<RecorderService>();
  installSourceServices(services);
  services.fileThumbnails = std::make_shared<MediaFileThumbnails>();
  services.speech = std::make_unique<SphinxSpeech>(speechModelFolder());
  services.cleanDesktop = std::make_unique<CleanDesktop>(CleanDesktopFiles::defaultFolder());
  services.makeCameraBubble = [] {
    return std::make_unique<CameraOverlay>(openDefaultCamera, std::make_unique<CameraFrameStore>());
  };
  services.makeAnnotateOverlay = [](std::function<void()> onDismiss) {
    return std::make_unique<ScreenAnnotateOverlay>(std::move(onDismiss));
  };
  services.makeRegionPicker = [] { return std::make_unique<ScreenRegionPicker>(); };
  services.makeHotkeys = [](HotkeyActions actions) {
    return HotkeyCenter::create(std::move(actions));
  };
  services.makeStatusItem = [](StatusItemActions actions) {
    return std::make_unique<StatusItemController>(std::move(actions));
  };
  return services;
}

PlayerEndpointFactory systemPlayerEndpoint() {
  return [](engine::BinaryMessenger& messenger) { return std::make_unique<PlayerBridge>(messenger); };
}

}  // namespace host

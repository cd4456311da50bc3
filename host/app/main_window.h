#pragma once

#include <memory>
#include <string>

#include <QMainWindow>
#include <QSize>

#include "engine/engine.h"
#include "host/contract/capture_services.h"
#include "host/contract/player_endpoint.h"
#include "host/contract/window_control.h"

namespace host {

class CaptureBridge;

// The one main window: embeds the engine's content and holds the two bridges for the life
// of the process. Closing it quits the program. Main thread only.
class MainWindow : public QMainWindow, public WindowControl {
  Q_OBJECT

 public:
  inline static const QSize kContentSize{420, 640};
  inline static const QSize kMinimumFrameSize{380, 540};
  inline static const std::string kPlayerViewType = "brevanta/player-view";

  // Builds the window in launch order: the engine, its content, the content size, the
  // minimum frame size, centred on its screen, then the capture bridge, the player
  // endpoint (when `makePlayer` is set) and the player view factory. The application
  // library is not loaded yet.
  MainWindow(CaptureServices services, const PlayerEndpointFactory& makePlayer);
  ~MainWindow() override;

  // Loads the application library into the content; an empty text on success, else why
  // it failed.
  std::string startApplication();
  // Runs an application linked into the program instead (tests).
  void startApplication(engine::AppEntry entry);

  // WindowControl, for the capture bridge.
  void applySurface(const SurfaceSize& size) override;
  void bringToFront() override;

  // The minimum size of the whole frame, decorations included.
  void setMinimumFrameSize(const QSize& size);
  void centreOnScreen();

  engine::Engine& engine() { return *engine_; }

 protected:
  // Quits the program instead of closing the window.
  void closeEvent(QCloseEvent* event) override;
  // Keeps the minimum frame size once the window manager's decorations are known.
  bool event(QEvent* event) override;

 private:
  QSize decorations() const;
  void applyMinimumFrameSize();

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<CaptureBridge> captureBridge_;
  std::unique_ptr<PlayerEndpoint> playerBridge_;
  QSize minimumFrameSize_;
};

}  // namespace host

#pragma once

#include <memory>

#include "host/contract/capture_services.h"
#include "host/overlays/camera_frame_store.h"
#include "host/overlays/camera_source.h"

class QMenu;
class QWidget;

// The camera bubble: a frameless, always-on-top window cut into a film frame that shows
// the camera's picture, dragged anywhere, sized from its context menu, and remembered
// across launches. Main thread only.
namespace host {

class CameraBubbleWindow;

class CameraOverlay final : public CameraBubble {
 public:
  CameraOverlay(CameraSourceFactory openSource, std::unique_ptr<CameraFrameStore> frames);
  ~CameraOverlay() override;

  // Builds the source and the window the first time (throwing what opening the source
  // throws, with nothing shown), starts the source and brings the window to the front
  // without taking the focus.
  void show() override;
  // Takes the window off the screen and stops the source; both are kept for the next show.
  void hide() override;

  // The bubble's window, none until the first successful show.
  QWidget* window() const;
  // The context menu: Small, Medium, Large; choosing one resizes the bubble about its
  // bottom left corner and saves the frame. Null without a window.
  std::unique_ptr<QMenu> sizeMenu() const;

 private:
  void build();

  CameraSourceFactory openSource_;
  std::unique_ptr<CameraFrameStore> frames_;
  // The window holds the sink the source feeds, so the source goes first.
  std::unique_ptr<CameraBubbleWindow> window_;
  std::unique_ptr<CameraSource> source_;
};

}  // namespace host

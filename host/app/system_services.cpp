/*
 * Builds the running program's CaptureServices by putting a concrete implementation into each
 * contract slot, and gives the player's endpoint factory. Long-lived services are created once
 * here. Overlays, region pickers, hot keys and the tray item are handed over as factories, so that
 * the bridge makes them when, and as often as, it needs them.
 */
#include "host/app/system_services.h"

#include "base/user_folders.h"
#include "host/app/hotkey_center.h"
#include "host/app/single_instance.h"
#include "host/app/status_item.h"
#include "host/bridge/player_bridge.h"
#include "host/desktop/clean_desktop.h"
#include "host/desktop/source_service.h"
#include "host/media/file_thumbnail.h"
#include "host/media/media_service.h"
#include "host/overlays/annotate_overlay.h"
#include "host/overlays/camera_overlay.h"
#include "host/overlays/region_picker.h"
#include "host/overlays/screen_repaints.h"
#include "host/recorder/recorder_service.h"
#include "host/speech/speech_service.h"

namespace host {

CaptureServices makeSystemCaptureServices() {
  CaptureServices services;
  // The media and source areas fill their own slots through their install functions.
  services.application = makeApplicationControl();
  installMediaServices(services);
  services.recording = std::make_unique<RecorderService>();
  installSourceServices(services);
  services.fileThumbnails = std::make_shared<MediaFileThumbnails>();
  services.speech =
      std::make_unique<SphinxSpeech>(speechModelFolder(), recogniserProgram(), spareCores());
  services.cleanDesktop = std::make_unique<CleanDesktop>(base::configFolder());
  services.makeCameraBubble = [] {
    // Each call makes a fresh overlay, with a frame store of its own and the default-camera
    // opener.
    return std::make_unique<CameraOverlay>(openDefaultCamera, std::make_unique<CameraFrameStore>());
  };
  services.makeAnnotateOverlay = [](std::function<void()> onDismiss) {
    return std::make_unique<ScreenAnnotateOverlay>(std::move(onDismiss));
  };
  // Follows our windows from the start: the source picker closes just before a region pick.
  services.makeRegionPicker = [repaints = std::make_shared<ScreenRepaints>()] {
    // Every picker from this factory shares the one ScreenRepaints captured when the services were
    // built.
    return std::make_unique<ScreenRegionPicker>(repaints);
  };
  services.makeHotkeys = [](HotkeyActions actions) {
    return HotkeyCenter::create(std::move(actions));
  };
  services.makeStatusItem = [](StatusItemActions actions) {
    return std::make_unique<StatusItemController>(std::move(actions));
  };
  return services;
}

PlayerEndpointFactory systemPlayerEndpoint() {
  // The messenger comes only when the factory is called; the factory itself captures nothing.
  return [](engine::BinaryMessenger& messenger) {
    return std::make_unique<PlayerBridge>(messenger);
  };
}

}  // namespace host

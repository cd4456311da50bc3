#pragma once

#include <filesystem>
#include <memory>

#include "host/contract/capture_services.h"

namespace host::pulse {
class DeviceMonitor;
}

// Privacy permissions as this desktop grants them: screen capture works when an X server
// is reachable, the microphone when the sound server accepts us, the camera when a video
// device opens. Nothing prompts, so every request answers the state at once.
namespace host {

// Whether a camera can be opened: true when one of the video device nodes in `devices`
// opens (busy counts as opening), and also when there is no camera at all, so that the
// permission never stands in the way of a camera that is not there.
bool cameraAccessible(const std::filesystem::path& devices = "/dev");

// Main thread only.
class SystemPermissions final : public PermissionService {
 public:
  explicit SystemPermissions(std::shared_ptr<const pulse::DeviceMonitor> sound);

  bool screenCaptureAllowed() override;
  bool microphoneAuthorized() override;
  bool cameraAuthorized() override;
  QCoro::Task<bool> requestScreenPermission() override;
  QCoro::Task<bool> requestMicPermission() override;
  QCoro::Task<bool> requestCameraPermission() override;
  // There is no settings pane to open: screen capture needs no grant here.
  void openScreenRecordingSettings() override;

 private:
  std::shared_ptr<const pulse::DeviceMonitor> sound_;
};

}  // namespace host

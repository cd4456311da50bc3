/*
 * Answers each permission by trying the resource itself, and each request coroutine finishes at
 * once with that same answer.
 */
#include "host/desktop/permission_service.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "host/linux/pulse_devices.h"
#include "host/linux/xcb_connection.h"

namespace host {

bool cameraAccessible(const std::filesystem::path& devices) {
  bool anyCamera = false;
  std::error_code error;
  // A folder that cannot be read sets error and yields no entries, so the answer is then true, as
  // with no camera.
  for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
    if (entry.path().filename().string().rfind("video", 0) != 0) continue;
    anyCamera = true;
    // Non-blocking, so opening never waits on the device; any failure other than busy moves on to
    // the next node, so false means every camera node failed.
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    if (errno == EBUSY) return true;  // in use by another program, but ours to open
  }
  return !anyCamera;
}

SystemPermissions::SystemPermissions(std::shared_ptr<const pulse::DeviceMonitor> sound)
    : sound_(std::move(sound)) {}

bool SystemPermissions::screenCaptureAllowed() {
  try {
    // The connection only proves that the server answers and is dropped at once.
    xcb::Connection::open();
    return true;
  } catch (...) {
    return false;  // no reachable X server: nothing can be captured
  }
}

bool SystemPermissions::microphoneAuthorized() { return sound_ && sound_->connected(); }

bool SystemPermissions::cameraAuthorized() { return cameraAccessible(); }

QCoro::Task<bool> SystemPermissions::requestScreenPermission() {
  co_return screenCaptureAllowed();
}

QCoro::Task<bool> SystemPermissions::requestMicPermission() { co_return microphoneAuthorized(); }

QCoro::Task<bool> SystemPermissions::requestCameraPermission() { co_return cameraAuthorized(); }

void SystemPermissions::openScreenRecordingSettings() {}

}  // namespace host

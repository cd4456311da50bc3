/*
 * Lists capture sources by filtering a fresh X snapshot, and serves microphones and source stills.
 * The X queries and thumbnail captures run as jobs on the engine's background pool while the
 * coroutine waits, and one sound monitor is shared with the permission service.
 */
#include "host/desktop/source_service.h"

#include <functional>
#include <string>

#include <unistd.h>

#include "engine/threads.h"
#include "host/desktop/permission_service.h"
#include "host/desktop/source_thumbnail.h"
#include "host/linux/pulse_devices.h"

namespace host {
namespace {

constexpr std::int64_t kMinimumWindowWidth = 200;  // points
constexpr std::int64_t kMinimumWindowHeight = 150;

bool isOwn(const ShareableWindow& window, const OwnProgram& own) {
  // A window is ours when its class matches or its process does; owner is dereferenced unchecked,
  // so callers must check it first, as isListable does.
  return *window.owner == own.windowClass || (window.pid && *window.pid == own.pid);
}

bool isListable(const ShareableWindow& window, const OwnProgram& own, double pointPixelScale) {
  // Minimums are in points and frames in pixels, so the minimums are scaled: at scale 2, a
  // 399-pixel-wide window is 199.5 points and is left out. The owner checks come before isOwn,
  // which relies on them.
  return (window.role == WindowRole::normal || window.role == WindowRole::dialog) &&
         double(window.frame.width) >= double(kMinimumWindowWidth) * pointPixelScale &&
         double(window.frame.height) >= double(kMinimumWindowHeight) * pointPixelScale &&
         window.owner && !window.owner->empty() && !isOwn(window, own);
}

// The size in points, as the desktop's other programs state it.
std::string displayLabel(std::size_t number, const ShareableDisplay& display,
                         double pointPixelScale) {
  const PointRect frame = pointsOf(display.frame, pointPixelScale);
  return "Display " + std::to_string(number) + " (" + std::to_string(frame.width) + "\u00d7" +
         std::to_string(frame.height) + ")";
}

std::string windowLabel(const ShareableWindow& window) {
  // Only listable windows reach this, so owner is set.
  if (window.title.empty()) return *window.owner;
  return *window.owner + " \u2014 " + window.title;
}

}  // namespace

std::vector<SourceEntry> listableSources(const ShareableContent& content, const OwnProgram& own) {
  std::vector<SourceEntry> entries;
  // Displays are numbered from 1 by their position in the server's order.
  for (std::size_t i = 0; i < content.displays.size(); ++i) {
    const ShareableDisplay& display = content.displays[i];
    entries.push_back(
        {"display", display.id, displayLabel(i + 1, display, content.pointPixelScale)});
  }
  for (const ShareableWindow& window : content.windows) {
    if (isListable(window, own, content.pointPixelScale)) {
      entries.push_back({"window", window.id, windowLabel(window)});
    }
  }
  return entries;
}

SystemSources::SystemSources(std::shared_ptr<const pulse::DeviceMonitor> sound)
    : sound_(std::move(sound)) {}

std::vector<AudioInput> SystemSources::audioInputs() {
  std::vector<AudioInput> inputs;
  // The monitor may be absent; there are then no inputs.
  if (!sound_) return inputs;
  for (const pulse::CaptureDevice& device : sound_->devices()) {
    inputs.push_back({device.name, device.description});
  }
  return inputs;
}

QCoro::Task<std::vector<SourceEntry>> SystemSources::listSources() {
  std::function<std::vector<SourceEntry>()> job = [] {
    // The pid is read and the snapshot taken inside the job, so each listing asks the server
    // afresh, off the main thread.
    const OwnProgram own{kOwnWindowClass, static_cast<std::uint32_t>(::getpid())};
    return listableSources(queryShareableContent(), own);
  };
  co_return co_await engine::onBackground(std::move(job));
}

QCoro::Task<engine::ByteBuffer> SystemSources::sourceThumbnail(SourceThumbnailRequest request) {
  std::function<engine::ByteBuffer()> job = [request = std::move(request)] {
    return captureSourceThumbnail(request);
  };
  co_return co_await engine::onBackground(std::move(job));
}

void installSourceServices(CaptureServices& services) {
  // Both services hold this one monitor, and each checks it for null before use.
  std::shared_ptr<const pulse::DeviceMonitor> sound = pulse::DeviceMonitor::start();
  services.permissions = std::make_unique<SystemPermissions>(sound);
  services.sources = std::make_unique<SystemSources>(std::move(sound));
}

}  // namespace host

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

constexpr std::int64_t kMinimumWindowWidth = 200;  // pixels
constexpr std::int64_t kMinimumWindowHeight = 150;

bool isOwn(const ShareableWindow& window, const OwnProgram& own) {
  return *window.owner == own.windowClass || (window.pid && *window.pid == own.pid);
}

bool isListable(const ShareableWindow& window, const OwnProgram& own) {
  return (window.role == WindowRole::normal || window.role == WindowRole::dialog) &&
         window.frame.width >= kMinimumWindowWidth &&
         window.frame.height >= kMinimumWindowHeight && window.owner && !window.owner->empty() &&
         !isOwn(window, own);
}

std::string displayLabel(std::size_t number, const ShareableDisplay& display) {
  return "Display " + std::to_string(number) + " (" + std::to_string(display.frame.width) +
         "\u00d7" + std::to_string(display.frame.height) + ")";
}

std::string windowLabel(const ShareableWindow& window) {
  if (window.title.empty()) return *window.owner;
  return *window.owner + " \u2014 " + window.title;
}

}  // namespace

std::vector<SourceEntry> listableSources(const ShareableContent& content, const OwnProgram& own) {
  std::vector<SourceEntry> entries;
  for (std::size_t i = 0; i < content.displays.size(); ++i) {
    const ShareableDisplay& display = content.displays[i];
    entries.push_back({"display", display.id, displayLabel(i + 1, display)});
  }
  for (const ShareableWindow& window : content.windows) {
    if (isListable(window, own)) entries.push_back({"window", window.id, windowLabel(window)});
  }
  return entries;
}

SystemSources::SystemSources(std::shared_ptr<const pulse::DeviceMonitor> sound)
    : sound_(std::move(sound)) {}

std::vector<AudioInput> SystemSources::audioInputs() {
  std::vector<AudioInput> inputs;
  if (!sound_) return inputs;
  for (const pulse::CaptureDevice& device : sound_->devices()) {
    inputs.push_back({device.name, device.description});
  }
  return inputs;
}

QCoro::Task<std::vector<SourceEntry>> SystemSources::listSources() {
  std::function<std::vector<SourceEntry>()> job = [] {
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
  std::shared_ptr<const pulse::DeviceMonitor> sound = pulse::DeviceMonitor::start();
  services.permissions = std::make_unique<SystemPermissions>(sound);
  services.sources = std::make_unique<SystemSources>(std::move(sound));
}

}  // namespace host

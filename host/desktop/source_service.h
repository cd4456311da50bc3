#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/desktop/shareable_content.h"

namespace host::pulse {
class DeviceMonitor;
}

// The capture channel's microphones, capture sources and source stills on this desktop.
namespace host {

// How this program's own windows are told apart, to leave them out of the listing.
struct OwnProgram {
  std::string_view windowClass = kOwnWindowClass;
  std::uint32_t pid = 0;  // the process that owns our windows
};

// The listing of `content`: every display in order, labelled "Display n (w×h)" with n
// counted from 1 and its size in points; then, front to back, every normal or dialog
// window of at least 200 × 150 points that names its program (WM_CLASS) and is not `own`'s,
// labelled with the program's name, followed by " — " and the title when it has one.
std::vector<SourceEntry> listableSources(const ShareableContent& content, const OwnProgram& own);

// The X server's displays and windows and the sound server's microphones. Main thread only;
// the X server is asked on the background pool, so the main loop never waits for it.
class SystemSources final : public SourceService {
 public:
  explicit SystemSources(std::shared_ptr<const pulse::DeviceMonitor> sound);

  // The sound server's capture devices as last reported; empty without a sound server.
  std::vector<AudioInput> audioInputs() override;
  QCoro::Task<std::vector<SourceEntry>> listSources() override;
  QCoro::Task<engine::ByteBuffer> sourceThumbnail(SourceThumbnailRequest request) override;

 private:
  std::shared_ptr<const pulse::DeviceMonitor> sound_;
};

// Fills the permissions and sources slots of `services`, which share one connection to the
// sound server.
void installSourceServices(CaptureServices& services);

}  // namespace host

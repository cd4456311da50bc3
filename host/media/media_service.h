#pragma once

#include "host/contract/capture_services.h"

// The capture channel's "export" and "audioPeaks" served by the exporter and the peaks
// of this host.
namespace host {

// Stateless; each call runs wholly on the caller's (background) thread.
class MediaService final : public ExportService, public AudioPeaksService {
 public:
  std::string exportCut(const ExportRequest& request) override;
  std::vector<double> audioPeaks(const AudioPeaksRequest& request) override;
};

// Fills the export and peaks slots of `services` with one MediaService.
void installMediaServices(CaptureServices& services);

}  // namespace host

/*
 * Adapts export and peak requests to the exporter and the peaks computation. It converts the
 * request's look and segments into their own types, and caps the bucket count before computing.
 */
#include "host/media/media_service.h"

#include <algorithm>

#include "host/media/audio_peaks.h"
#include "host/media/composition.h"
#include "host/media/export_look.h"
#include "host/media/exporter.h"

namespace host {

std::string MediaService::exportCut(const ExportRequest& request) {
  const std::optional<Look> look = request.look ? Look::from(*request.look) : std::nullopt;
  Exporter::exportCut(request.path, spansOf(request.segments), request.outPath, look);
  return request.outPath;
}

std::vector<double> MediaService::audioPeaks(const AudioPeaksRequest& request) {
  // Capping in 64 bits before narrowing keeps an oversized requested count from wrapping when cast
  // to int.
  const auto buckets = static_cast<int>(std::min<std::int64_t>(request.buckets, AudioPeaks::kMaxBuckets));
  return AudioPeaks::compute(request.path, buckets);
}

void installMediaServices(CaptureServices& services) {
  auto media = std::make_shared<MediaService>();
  services.exporter = media;
  services.audioPeaks = media;
}

}  // namespace host

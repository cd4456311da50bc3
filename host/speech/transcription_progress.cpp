/*
 * Paces progress from the recognition job and carries it to the main thread. ProgressPace turns
 * shares into whole percents that only rise and are spaced at least kProgressInterval apart.
 * progressOnMain wraps a pace and a weak reference to the callback into a HeardShare.
 */
#include "host/speech/transcription_progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/threads.h"

namespace host {

ProgressPace::ProgressPace(const base::Clock& clock) : clock_(clock) {}

std::optional<int> ProgressPace::percentFor(double share) {
  const int percent = std::clamp(static_cast<int>(std::floor(share * 100)), 0, 100);
  // Percents equal to or below the last one told are dropped, so 0 is never told. A percent that
  // arrives within the interval is dropped rather than held.
  if (percent <= told_) return std::nullopt;
  const auto now = clock_.monotonicNow();
  // The first report has no earlier time and so passes at once.
  if (toldAt_ && now - *toldAt_ < kProgressInterval) return std::nullopt;
  told_ = percent;
  toldAt_ = now;
  return percent;
}

HeardShare progressOnMain(std::weak_ptr<const TranscriptionProgress> onProgress) {
  return [pace = ProgressPace(), onProgress = std::move(onProgress)](double share) mutable {
    const std::optional<int> percent = pace.percentFor(share);
    if (!percent) return;
    engine::postToMain([onProgress, percent = *percent] {
      // Locked on the main thread; once the transcription has released the callback, the report is
      // skipped.
      if (const auto report = onProgress.lock()) (*report)(percent);
    });
  };
}

}  // namespace host

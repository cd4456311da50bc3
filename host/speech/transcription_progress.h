#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "host/contract/capture_services.h"
#include "host/speech/parallel_recognition.h"

// How far a running transcription has come, told to the main thread a few times a second
// at most.
namespace host {

// The least time between two reports.
inline constexpr std::chrono::milliseconds kProgressInterval{250};

// Picks the whole percents worth telling from the shares of speech heard: one is told when
// it is above the last one told and that one is at least kProgressInterval old. One
// thread at a time.
class ProgressPace {
 public:
  explicit ProgressPace(const base::Clock& clock = base::systemClock());

  // The whole percent to tell for `share` (0 to 1) now, or nothing.
  std::optional<int> percentFor(double share);

 private:
  const base::Clock& clock_;
  int told_ = 0;
  std::optional<std::chrono::steady_clock::time_point> toldAt_;
};

// What a transcription's background job is told the shares of heard speech with: it paces
// them and posts the percents to the main thread, where they reach `onProgress` while it
// still exists. The job holds no share of `onProgress`, so that is only ever called and
// destroyed on the main thread.
HeardShare progressOnMain(std::weak_ptr<const TranscriptionProgress> onProgress);

}  // namespace host

#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "host/contract/capture_services.h"
#include "host/desktop/pixel_size.h"
#include "host/recorder/recorder_finish_wait.h"
#include "host/recorder/recorder_part_writer.h"
#include "host/recorder/recorder_settle.h"
#include "host/recorder/recording_parts.h"
#include "host/recorder/take_claims.h"

// One recording: capture of a display, a region of it or a window, with system sound and
// the microphone, written as one part file per stretch between pauses and settled into the
// take file at the stop. Main thread only; the blocking work runs on background threads.
namespace host {

class CaptureSession;
class SoundFeed;
struct SessionEvents;

// How long a stop, once capture has ended, waits for the parts to be finished.
inline constexpr std::chrono::milliseconds kPartFinishTimeout{5000};

class Recorder final : public Recording, public std::enable_shared_from_this<Recorder> {
 public:
  // Finds the source, fixes the pixel size, opens capture and the first part (number 0)
  // off the main thread, and completes on the main thread once capture runs. Throws
  // CaptureError when the source is gone, or the platform's failure; nothing is left
  // running or on disk then. The recorder claims the take's parts in `claims` (a registry
  // of its own when none is shared) until its stop has ended; a take claimed already fails
  // with "A recording is already running.". What the computer plays comes from
  // `systemSound` when it is given (see SystemSoundStandby).
  static QCoro::Task<std::shared_ptr<Recorder>> start(
      StartRequest request, JoinParts join,
      std::shared_ptr<TakeClaims> claims = TakeClaims::create(),
      std::shared_ptr<SoundFeed> systemSound = nullptr);
  ~Recorder() override;

  // Fails with a write failure's text, or "Nothing to pause." unless recording; else the
  // part takes nothing captured from now on and is finished in the background. Completes
  // at once, paused also when it fails with an error reported by capture.
  QCoro::Task<void> pause() override;
  // Opens the next part on the calling thread and captures into it when paused; nothing
  // while recording; "Not recording." once stopped. A part that cannot be created, or an
  // earlier write failure, throws and leaves the recording paused.
  void resume() override;
  // Ends capture, waits for the parts (at most kPartFinishTimeout after capture ended),
  // then joins those that hold a picture or sound into the take file. An error reported by
  // capture fails it and leaves every part on disk; a write failure does not.
  QCoro::Task<RecordingResult> stop() override;
  void setEndHandler(std::function<void(const RecordingEnd&)> handler) override;
  void setMicrophoneLostHandler(std::function<void()> handler) override;

  PixelSize pixelSize() const { return pixelSize_; }
  const std::vector<std::filesystem::path>& parts() const { return parts_; }
  // Frames grabbed, and those dropped because the encoder fell behind.
  std::int64_t framesCaptured() const;
  std::int64_t framesDropped() const;

 private:
  enum class State { recording, paused, stopping };

  Recorder(std::filesystem::path take, JoinParts join, TakeClaims::Claim claim);
  // Capture's reports, hopped to the main thread; dropped once the recorder is gone.
  static SessionEvents eventsFor(const std::weak_ptr<Recorder>& recorder);
  void setState(State next);
  void captureStopped();
  void captureFailed(std::string text);
  void writeFailed(std::string text);
  void windowClosed();
  // Capture has ended for good before any stop: nothing more is written, as if paused.
  void endedOnItsOwn(RecordingEnd end);
  void microphoneLost();

  // Main thread only.
  State state_ = State::recording;
  std::shared_ptr<CaptureSession> session_;  // none once the stop has begun
  const std::filesystem::path take_;
  std::vector<std::filesystem::path> parts_;
  std::chrono::steady_clock::time_point startedAt_;
  PixelSize pixelSize_;
  PartFormat partFormat_;
  FinishWait finish_;
  std::optional<std::string> captureError_;  // the last reported; never cleared
  std::optional<RecordingEnd> end_;  // the first reported; never cleared
  std::function<void(const RecordingEnd&)> onEnd_;
  bool microphoneLost_ = false;
  std::function<void()> onMicrophoneLost_;
  const JoinParts join_;
  std::optional<TakeClaims::Claim> claim_;  // given up once the stop has ended
  std::int64_t framesCaptured_ = 0;  // counters kept from the session once it is gone
  std::int64_t framesDropped_ = 0;
};

}  // namespace host

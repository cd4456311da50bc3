#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "host/contract/capture_services.h"
#include "host/desktop/pixel_size.h"
#include "host/recorder/recorder_finish_wait.h"
#include "host/recorder/recorder_settle.h"

// One recording: capture of a display, a region of it or a window, with system sound and
// the microphone, written as one part file per stretch between pauses and settled into the
// take file at the stop. Main thread only; the blocking work runs on background threads.
namespace host {

class CaptureSession;
struct SessionEvents;

// How long a pause, or a stop once capture has ended, waits for the part to be finished.
inline constexpr std::chrono::milliseconds kPartFinishTimeout{5000};

// The part file `number` of the take at `take`: its extension replaced by
// ".recording-part-<number>.mp4".
std::filesystem::path recordingPartPath(const std::filesystem::path& take, std::size_t number);

class Recorder final : public Recording, public std::enable_shared_from_this<Recorder> {
 public:
  // Finds the source, fixes the pixel size, opens capture and the first part (number 0)
  // off the main thread, and completes on the main thread once capture runs. Throws
  // CaptureError when the source is gone, or the platform's failure; nothing is left
  // running or on disk then.
  static QCoro::Task<std::shared_ptr<Recorder>> start(StartRequest request, JoinParts join);
  ~Recorder() override;

  // Fails with "Nothing to pause." unless recording; else ends the current part, waiting at
  // most kPartFinishTimeout, and is paused afterwards even when it fails with an error
  // reported by capture.
  QCoro::Task<void> pause() override;
  // Attaches the next part when paused; nothing while recording; "Not recording." once
  // stopped. The part's file is created by the writer; a failure comes as a capture error.
  void resume() override;
  // Ends capture, waits for the part (at most kPartFinishTimeout after capture ended),
  // then joins the existing parts into the take file. An error reported by capture fails
  // it and leaves every part on disk.
  QCoro::Task<RecordingResult> stop() override;

  PixelSize pixelSize() const { return pixelSize_; }
  const std::vector<std::filesystem::path>& parts() const { return parts_; }
  // Frames grabbed, and those dropped because the encoder fell behind.
  std::int64_t framesCaptured() const;
  std::int64_t framesDropped() const;

 private:
  enum class State { recording, pausing, paused, stopping };

  Recorder(std::filesystem::path take, JoinParts join);
  // Capture's reports, hopped to the main thread; dropped once the recorder is gone.
  static SessionEvents eventsFor(const std::weak_ptr<Recorder>& recorder);
  void setState(State next);
  void partFinished();
  void captureFailed(std::string text);

  // Main thread only.
  State state_ = State::recording;
  std::shared_ptr<CaptureSession> session_;  // none once the stop has begun
  const std::filesystem::path take_;
  std::vector<std::filesystem::path> parts_;
  std::chrono::steady_clock::time_point startedAt_;
  PixelSize pixelSize_;
  FinishWait finish_;
  std::optional<std::string> captureError_;  // the last reported; never cleared
  const JoinParts join_;
  std::int64_t framesCaptured_ = 0;  // counters kept from the session once it is gone
  std::int64_t framesDropped_ = 0;
};

}  // namespace host

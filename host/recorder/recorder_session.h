#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/desktop/pixel_size.h"
#include "host/linux/ff_handles.h"
#include "host/recorder/picture_scaler.h"
#include "host/recorder/recorder_audio_mixer.h"
#include "host/recorder/recorder_device_input.h"
#include "host/recorder/recorder_part_writer.h"
#include "host/recorder/screen_source.h"

// The running capture of one recording: a grabber thread for the screen, one thread per
// sound source, and a writer thread that scales, encodes and writes the current part.
// Grabbed frames wait in a bounded queue; when the writer falls behind, new frames are
// dropped (and counted) while sound is always kept. Pausing detaches the part while
// capture goes on; nothing is written until the next part is attached.
namespace host {

struct SessionSettings {
  ScreenArea area;
  PixelSize size;         // of the recorded video, pixels
  int framesPerSecond;    // at least 1
  bool systemSound;
  std::optional<std::string> microphone;  // a PulseAudio source name when the mic is recorded
};

// Called on the session's threads; the receiver hops to its own thread.
struct SessionEvents {
  // The stop has completed: every part is finished or given up, nothing is written any more.
  std::function<void()> stopped;
  // Capture failed; the text is readable. Capture may go on (a failed sound source leaves
  // the others).
  std::function<void(std::string)> captureFailed;
  // The current part could not be written or finished (a full disk); the text is readable.
  // What reached the disk stays, and capture ends: there is nowhere to put it.
  std::function<void(std::string)> writeFailed;
};

class CaptureSession {
 public:
  // Opens the inputs: the sound sources first, then, once their sound is live (or after a
  // few seconds), the screen. Blocking; never on the main thread. Throws ff::Error.
  static std::unique_ptr<CaptureSession> open(const SessionSettings& settings,
                                              SessionEvents events);
  // Stops what still runs and joins every thread; blocking, never on the main thread.
  ~CaptureSession();

  // Commands, from the owner's thread, none of them blocking except stop().
  // Starts capturing into `firstPart`. Call once.
  void start(std::unique_ptr<PartWriter> firstPart);
  // Captures into `part` from now on; call only while detached.
  void attach(std::unique_ptr<PartWriter> part);
  // Nothing grabbed from now on goes into the current part, which the writer then
  // finishes after the frames grabbed so far; a failure comes as `writeFailed`.
  void detach();
  // Ends the grabbing (waits up to one frame interval for the grabber), then the current
  // part, and one still being finished, are finished and `stopped` follows. Idempotent.
  void stop();

  // Frames the grabber delivered, and those dropped because the writer was behind.
  std::int64_t framesCaptured() const { return captured_; }
  std::int64_t framesDropped() const { return dropped_; }

 private:
  struct Frame {
    ff::FramePtr picture;  // yuv420p at the recorded size
    std::int64_t slot;     // the grabber's frame interval since it was opened
    std::int64_t timeUs;   // when it was grabbed, on av_gettime's clock
  };
  struct Attach {
    std::unique_ptr<PartWriter> part;
  };
  struct Detach {};
  struct Stop {};
  using Command = std::variant<Frame, Attach, Detach, Stop>;

  CaptureSession(const SessionSettings& settings, SessionEvents events,
                 std::vector<ff::InputContextPtr> sounds);

  // Starts reading the sound sources and waits until each has delivered and, when
  // something plays, the system sound is heard (or a few seconds have passed).
  void listen(bool systemSoundPlaying);
  void push(Command command);
  void grabScreen();
  void grabSound(std::size_t source);
  void runWriter();
  // Writer thread: each returns false when the writer is done.
  bool handle(Command& command);
  ff::FramePtr convert(const ScreenPicture& picture);
  void writeFrame(Frame& frame);
  void finishPart();
  void abandonPart(std::string failure);
  std::vector<std::vector<float>> takeSound(std::int64_t end);
  std::int64_t sampleAt(std::int64_t timeUs) const;

  // Immutable after open().
  const SessionSettings settings_;
  const SessionEvents events_;
  const std::int64_t clockZeroUs_;  // av_gettime() at open: sample 0 of the sound clock
  std::unique_ptr<ScreenSource> screen_;
  std::vector<ff::InputContextPtr> sounds_;
  const int maxQueuedFrames_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Command> queue_;
  int queuedFrames_ = 0;
  std::vector<ff::FramePtr> spareFrames_;  // pictures the writer is done with, for reuse
  AudioMixer mixer_;
  bool stopQueued_ = false;
  bool systemSoundLive_ = true;  // the system sound (source 0) has delivered what plays

  std::atomic<bool> screenStopping_{false};
  std::atomic<bool> partOpen_{false};  // while clear, grabs are not kept
  std::atomic<bool> soundStopping_{false};
  std::atomic<std::int64_t> captured_{0};
  std::atomic<std::int64_t> dropped_{0};

  // Writer thread only.
  std::unique_ptr<PartWriter> part_;
  std::optional<std::int64_t> originUs_;  // capture time of the part's first frame
  std::int64_t originSlot_ = 0;           // and its interval
  std::int64_t lastFrameIndex_ = -1;
  std::int64_t soundWritten_ = 0;  // samples written to the current part

  // Grabber thread only.
  PictureScaler scaler_{settings_.size};

  std::thread screenThread_;
  std::vector<std::thread> soundThreads_;
  std::thread writerThread_;
};

}  // namespace host

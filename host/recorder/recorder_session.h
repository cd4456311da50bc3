#pragma once

#include <atomic>
#include <chrono>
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

// The running capture of one recording: a grabber thread for the screen, the sound sources
// (each delivering on a thread of its own), and a writer thread that encodes and writes the
// parts. Grabbed frames wait in a short queue; when the writer falls behind, new frames are
// dropped (and counted) while sound is always kept. Pausing detaches the part while capture
// goes on; nothing is written until the next part is attached. A detached part is finished
// once its sound has caught up with its last frame, while the next part is written.
namespace host {

class SoundFeed;

struct SessionSettings {
  ScreenArea area;
  PixelSize size;         // of the recorded video, pixels
  int framesPerSecond;    // at least 1
  bool systemSound;
  std::optional<std::string> microphone;  // a PulseAudio source name when the mic is recorded
  // The default output is playing: a system sound feed that has heard nothing yet is
  // waited for (see CaptureSession::kFirstSoundWait).
  bool outputPlaying = false;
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
  // The recorded window went away: capture ends, and the current part is finished as at a
  // pause, after the frames grabbed so far and their sound.
  std::function<void()> windowClosed;
  // The microphone went away: the recording goes on with the other sources, and the mix no
  // longer waits for it.
  std::function<void()> microphoneLost;
};

class CaptureSession {
 public:
  // Opens the sound sources and the screen. What the computer plays comes from
  // `systemSound` when given (a feed kept open before the recording, whose last moments
  // are in the take), else from a feed opened here. While the default output plays, a
  // feed younger than kFirstSoundWait that has heard only silence is waited for, until it
  // hears sound or reaches that age, before the screen is opened: a monitor opened a moment
  // ago is silent until the output's next render, and a take begun then would start
  // without the sound. A feed open longer has heard what plays; an output that plays only
  // silence then costs no wait. Nothing else waits for a source to deliver. Blocking; never
  // on the main thread. Throws.
  static std::unique_ptr<CaptureSession> open(const SessionSettings& settings,
                                              SessionEvents events,
                                              std::shared_ptr<SoundFeed> systemSound);
  // Stops what still runs and joins every thread; blocking, never on the main thread.
  ~CaptureSession();

  // Commands, from the owner's thread, none of them blocking except stop().
  // Starts capturing into `firstPart`. Call once.
  void start(std::unique_ptr<PartWriter> firstPart);
  // Captures into `part` from now on; call only while detached.
  void attach(std::unique_ptr<PartWriter> part);
  // Nothing grabbed from now on goes into the current part, which the writer then
  // finishes after the frames grabbed so far and their sound; a failure comes as
  // `writeFailed`.
  void detach();
  // Ends the grabbing (waits up to one frame interval for the grabber); then the current
  // part, and those still waiting for their sound, are finished, none waiting more than
  // kStopSoundWait for a late source, and `stopped` follows. Idempotent.
  void stop();

  // Frames the grabber delivered, and those dropped because the writer was behind.
  std::int64_t framesCaptured() const { return captured_; }
  std::int64_t framesDropped() const { return dropped_; }

  // How long a stop waits for sound that a source has not delivered yet; what has not come
  // by then is silent.
  static constexpr std::chrono::milliseconds kStopSoundWait{500};
  // How long after its opening a system sound feed may still be waited for (see open()).
  static constexpr std::chrono::milliseconds kFirstSoundWait{2500};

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

  // A part and how far its picture and sound have been written.
  struct Part {
    std::unique_ptr<PartWriter> writer;
    std::optional<std::int64_t> originUs;  // capture time of its first frame
    std::int64_t originSlot = 0;           // and its interval
    std::int64_t lastFrameIndex = -1;
    std::int64_t soundWritten = 0;  // frames of sound
  };
  // A detached part whose picture is complete and whose sound runs to `soundEnd` (a clock
  // frame); it is finished once the mix is ready that far, or at `deadline`.
  struct Closing {
    Part part;
    std::int64_t soundEnd;
    std::chrono::steady_clock::time_point deadline;
  };

  enum class SoundRole { systemSound, microphone };

  CaptureSession(const SessionSettings& settings, SessionEvents events);

  void listenTo(SoundFeed& feed, int source, SoundRole role);
  void push(Command command);
  void grabScreen();
  void runWriter();
  // Writer thread.
  void handle(Command& command);
  ff::FramePtr convert(const ScreenPicture& picture);
  void writeFrame(Frame& frame);
  void closeCurrentPart(std::chrono::steady_clock::time_point deadline);
  // Writes the sound that is ready and finishes the closing parts whose sound is complete
  // or overdue; false while one still waits.
  bool writeSound();
  std::vector<std::vector<float>> takeSound(Part& part, std::int64_t end);
  void abandonParts(std::string failure);
  std::int64_t sampleAt(std::int64_t timeUs) const;

  // Immutable after open().
  const SessionSettings settings_;
  const SessionEvents events_;
  const std::int64_t clockZeroUs_;  // av_gettime() at open: sample 0 of the sound clock
  std::unique_ptr<ScreenSource> screen_;
  std::vector<std::shared_ptr<SoundFeed>> sounds_;
  const int maxQueuedFrames_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Command> queue_;
  int queuedFrames_ = 0;
  std::vector<ff::FramePtr> spareFrames_;  // pictures the writer is done with, for reuse
  AudioMixer mixer_;
  bool stopQueued_ = false;

  std::atomic<bool> screenStopping_{false};
  std::atomic<bool> partOpen_{false};  // while clear, grabs are not kept
  std::atomic<std::int64_t> captured_{0};
  std::atomic<std::int64_t> dropped_{0};

  // Writer thread only.
  Part current_;                 // no writer while paused
  std::deque<Closing> closing_;  // in the order of their sound
  bool stopping_ = false;

  // Grabber thread only.
  PictureScaler scaler_{settings_.size};

  std::thread screenThread_;
  std::thread writerThread_;
};

}  // namespace host

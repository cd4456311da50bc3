#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Live sound from one source of the sound server, as 32-bit float samples.
namespace host::pulse {

struct CaptureFormat {
  int sampleRate = 48000;  // Hz
  int channels = 2;
  // How often the server should hand sound over, in milliseconds; a source that cannot
  // deliver that often (a virtual device, a sleeping USB microphone) hands over larger
  // blocks, at its own pace.
  int blockMs = 20;
};

// Called on the capture's own thread, never after the capture has been destroyed.
struct CaptureCallbacks {
  // `frames` interleaved frames that the server handed over at once, the last of them
  // `ageUs` microseconds ago. A slow source hands seconds over in many messages, which
  // arrive within milliseconds of each other: they come as one block, once the server has
  // paused for a few milliseconds (or, from a source that never pauses, every 50 ms).
  std::function<void(const float* interleaved, std::int64_t frames, std::int64_t ageUs)> sound;
  // The stream failed (the source went away, the server ended); nothing follows.
  std::function<void(std::string text)> failed;
  // The capture moved to the monitor of another output: what follows comes from a new
  // stream, whose timing has nothing to do with what came before. Called before its first
  // sound.
  std::function<void()> restarted;
};

// A record stream on a connection and a main loop thread of its own. Stopping never waits
// for the source: a source that delivers seconds at a time, or not at all, is simply left.
// The stream stays on the source it was opened on: the server never moves it elsewhere
// (a microphone that goes away fails the capture, rather than the server standing another
// source in for it), except that a capture of kDefaultOutputMonitor follows the default
// output: when another output becomes the default, or the recorded one goes away, it
// reopens on the new default's monitor.
inline constexpr const char* kDefaultOutputMonitor = "@DEFAULT_MONITOR@";

class Capture {
 public:
  // Connects to the server named by the environment and starts recording `source` (a
  // source's name, kDefaultOutputMonitor, or "default" for the default source). `streamName`
  // is what sound settings show for the stream. Blocking (a few round trips); any thread
  // but a capture's own. Throws std::runtime_error with a readable text.
  static std::unique_ptr<Capture> open(const std::string& source, const std::string& streamName,
                                       const CaptureFormat& format, CaptureCallbacks callbacks);
  // Ends the stream and the connection; no callback runs once this has returned. Any
  // thread but the capture's own.
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

 private:
  struct State;
  explicit Capture(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace host::pulse

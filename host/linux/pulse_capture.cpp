#include "host/linux/pulse_capture.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace host::pulse {
namespace {

// The server's messages of one hand-over follow each other closer than this.
constexpr pa_usec_t kHandOverPause = 5 * PA_USEC_PER_MSEC;
// A hand-over is cut into blocks of at most this span of arrivals.
constexpr pa_usec_t kLongestHandOver = 50 * PA_USEC_PER_MSEC;

}  // namespace

struct Capture::State {
  ~State();

  // Loop thread, or any thread holding the loop's lock.
  std::string lastError() const { return pa_strerror(pa_context_errno(context)); }
  void fail(const std::string& text);

  void deliver();

  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  static void onRead(pa_stream* stream, std::size_t bytes, void* self);
  static void onPause(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);

  // Immutable after open.
  pa_threaded_mainloop* loop = nullptr;
  int channels = 2;

  // Guarded by the loop's lock.
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  CaptureCallbacks callbacks;  // cleared when the capture ends or fails
  std::vector<float> handOver;  // the hand-over being received
  pa_usec_t firstArrival = 0;   // of its first message, and of its last
  pa_usec_t lastArrival = 0;
  pa_time_event* pause = nullptr;  // fires when the server has paused
};

Capture::State::~State() {
  if (loop == nullptr) return;
  pa_threaded_mainloop_lock(loop);
  callbacks = {};
  if (pause != nullptr) pa_threaded_mainloop_get_api(loop)->time_free(pause);
  if (stream != nullptr) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }
  if (context != nullptr) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  pa_threaded_mainloop_unlock(loop);
  pa_threaded_mainloop_stop(loop);
  pa_threaded_mainloop_free(loop);
}

void Capture::State::fail(const std::string& text) {
  if (auto failed = std::exchange(callbacks, {}).failed) failed(text);
}

void Capture::State::onContextState(pa_context*, void* self) {
  auto& state = *static_cast<State*>(self);
  pa_threaded_mainloop_signal(state.loop, 0);
  const pa_context_state_t now = pa_context_get_state(state.context);
  if (state.stream != nullptr && !PA_CONTEXT_IS_GOOD(now)) {
    state.fail("The sound server went away: " + state.lastError());
  }
}

void Capture::State::onStreamState(pa_stream* stream, void* self) {
  auto& state = *static_cast<State*>(self);
  pa_threaded_mainloop_signal(state.loop, 0);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
    state.fail("Cannot capture sound: " + state.lastError());
  }
}

void Capture::State::deliver() {
  if (handOver.empty()) return;
  const auto frames = static_cast<std::int64_t>(handOver.size()) / channels;
  const auto age = static_cast<std::int64_t>(pa_rtclock_now() - lastArrival);
  if (callbacks.sound) callbacks.sound(handOver.data(), frames, age);
  handOver.clear();
}

void Capture::State::onRead(pa_stream* stream, std::size_t, void* self) {
  auto& state = *static_cast<State*>(self);
  const void* data = nullptr;
  std::size_t bytes = 0;
  const pa_usec_t now = pa_rtclock_now();
  if (!state.handOver.empty() && now - state.firstArrival > kLongestHandOver) state.deliver();
  if (state.handOver.empty()) state.firstArrival = now;
  state.lastArrival = now;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &data, &bytes) < 0) {
      state.fail("Cannot capture sound: " + state.lastError());
      return;
    }
    if (bytes == 0) break;
    // A hole (data null) is sound the server lost; the next block's time tells where it
    // goes, so the hole itself is dropped.
    if (data != nullptr) {
      const auto* samples = static_cast<const float*>(data);
      state.handOver.insert(state.handOver.end(), samples, samples + bytes / sizeof(float));
    }
    pa_stream_drop(stream);
  }
  if (state.pause == nullptr) {
    state.pause = pa_context_rttime_new(state.context, now + kHandOverPause, &State::onPause, self);
  } else {
    pa_context_rttime_restart(state.context, state.pause, now + kHandOverPause);
  }
}

void Capture::State::onPause(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  static_cast<State*>(self)->deliver();
}

Capture::Capture(std::unique_ptr<State> state) : state_(std::move(state)) {}

Capture::~Capture() = default;

std::unique_ptr<Capture> Capture::open(const std::string& source, const std::string& streamName,
                                       const CaptureFormat& format, CaptureCallbacks callbacks) {
  const std::string what = "Cannot open the sound source '" + source + "'";
  auto state = std::make_unique<State>();
  state->channels = format.channels;
  state->loop = pa_threaded_mainloop_new();
  if (state->loop == nullptr || pa_threaded_mainloop_start(state->loop) < 0) {
    if (state->loop != nullptr) pa_threaded_mainloop_free(state->loop);
    state->loop = nullptr;
    throw std::runtime_error(what + ": no sound server loop");
  }
  pa_threaded_mainloop_lock(state->loop);
  // Unlocked on every way out, before the state (and its loop) is destroyed.
  struct Unlock {
    pa_threaded_mainloop* loop;
    ~Unlock() { pa_threaded_mainloop_unlock(loop); }
  } unlock{state->loop};

  state->context = pa_context_new(pa_threaded_mainloop_get_api(state->loop), "Brevanta");
  if (state->context == nullptr) throw std::runtime_error(what + ": no connection");
  pa_context_set_state_callback(state->context, &State::onContextState, state.get());
  // Never start a sound server of our own.
  if (pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    throw std::runtime_error(what + ": " + state->lastError());
  }
  for (pa_context_state_t now; (now = pa_context_get_state(state->context)) != PA_CONTEXT_READY;) {
    if (!PA_CONTEXT_IS_GOOD(now)) throw std::runtime_error(what + ": " + state->lastError());
    pa_threaded_mainloop_wait(state->loop);
  }

  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(format.sampleRate),
                            static_cast<std::uint8_t>(format.channels)};
  state->stream = pa_stream_new(state->context, streamName.c_str(), &spec, nullptr);
  if (state->stream == nullptr) throw std::runtime_error(what + ": " + state->lastError());
  pa_stream_set_state_callback(state->stream, &State::onStreamState, state.get());
  pa_stream_set_read_callback(state->stream, &State::onRead, state.get());
  pa_buffer_attr buffering{};
  buffering.maxlength = static_cast<std::uint32_t>(-1);
  buffering.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(
      static_cast<pa_usec_t>(format.blockMs) * PA_USEC_PER_MSEC, &spec));
  const char* device = source == "default" ? nullptr : source.c_str();
  if (pa_stream_connect_record(state->stream, device, &buffering, PA_STREAM_ADJUST_LATENCY) < 0) {
    throw std::runtime_error(what + ": " + state->lastError());
  }
  for (pa_stream_state_t now; (now = pa_stream_get_state(state->stream)) != PA_STREAM_READY;) {
    if (!PA_STREAM_IS_GOOD(now)) throw std::runtime_error(what + ": " + state->lastError());
    pa_threaded_mainloop_wait(state->loop);
  }
  state->callbacks = std::move(callbacks);
  return std::unique_ptr<Capture>(new Capture(std::move(state)));
}

}  // namespace host::pulse

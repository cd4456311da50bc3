#include "host/linux/pulse_capture.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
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
  // A new stream on `device`, its callbacks set, connecting; null when the server refused.
  pa_stream* connectStream(const char* device);
  // Hands over what the stream delivered so far, then ends it.
  void dropStream();
  // Asks the server which output is the default; the answer reopens the capture there.
  void askForDefaultOutput();

  void deliver();

  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  static void onRead(pa_stream* stream, std::size_t bytes, void* self);
  static void onPause(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);
  static void onServerEvent(pa_context* context, pa_subscription_event_type_t type,
                            std::uint32_t index, void* self);
  static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);

  // Immutable after open.
  pa_threaded_mainloop* loop = nullptr;
  int channels = 2;
  std::string streamName;
  pa_sample_spec spec{};
  pa_buffer_attr buffering{};
  bool followsDefaultOutput = false;

  // Guarded by the loop's lock.
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;  // none while a followed output is gone and no other has come
  bool running = false;         // open has returned
  CaptureCallbacks callbacks;   // cleared when the capture ends or fails
  std::vector<float> handOver;  // the hand-over being received
  pa_usec_t firstArrival = 0;   // of its first message, and of its last
  pa_usec_t lastArrival = 0;
  pa_time_event* pause = nullptr;  // fires when the server has paused
  // The output whose monitor a capture that follows the default output records; unknown
  // until the server's first answer, which it adopts.
  std::optional<std::string> followedOutput;
  bool restartPending = false;  // the next sound is a new stream's first
};

Capture::State::~State() {
  if (loop == nullptr) return;
  pa_threaded_mainloop_lock(loop);
  callbacks = {};
  if (pause != nullptr) pa_threaded_mainloop_get_api(loop)->time_free(pause);
  dropStream();
  if (context != nullptr) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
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

pa_stream* Capture::State::connectStream(const char* device) {
  pa_stream* made = pa_stream_new(context, streamName.c_str(), &spec, nullptr);
  if (made == nullptr) return nullptr;
  pa_stream_set_state_callback(made, &State::onStreamState, this);
  pa_stream_set_read_callback(made, &State::onRead, this);
  // Left where it was opened: a source that goes away must not be stood in for by another
  // one (the monitor of the output for a lost microphone, a returning microphone for the
  // monitor), which would record the wrong sound without a word.
  if (pa_stream_connect_record(made, device, &buffering,
                               static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                              PA_STREAM_DONT_MOVE)) < 0) {
    pa_stream_unref(made);
    return nullptr;
  }
  return made;
}

void Capture::State::dropStream() {
  if (stream == nullptr) return;
  deliver();
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(std::exchange(stream, nullptr));
}

void Capture::State::askForDefaultOutput() {
  if (pa_operation* asked = pa_context_get_server_info(context, &State::onServerInfo, this)) {
    pa_operation_unref(asked);
  } else {
    fail("Cannot follow the default output: " + lastError());
  }
}

void Capture::State::onContextState(pa_context*, void* self) {
  auto& state = *static_cast<State*>(self);
  pa_threaded_mainloop_signal(state.loop, 0);
  const pa_context_state_t now = pa_context_get_state(state.context);
  if (state.running && !PA_CONTEXT_IS_GOOD(now)) {
    state.fail("The sound server went away: " + state.lastError());
  }
}

void Capture::State::onStreamState(pa_stream* stream, void* self) {
  auto& state = *static_cast<State*>(self);
  pa_threaded_mainloop_signal(state.loop, 0);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) || !state.running) return;
  if (!state.followsDefaultOutput) {
    state.fail("Cannot capture sound: " + state.lastError());
    return;
  }
  // The recorded output went away (the server ends a stream that may not move): the
  // server's answer names the output that replaced it, if any.
  state.dropStream();
  state.askForDefaultOutput();
}

void Capture::State::onServerEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t,
                                   void* self) {
  if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
    static_cast<State*>(self)->askForDefaultOutput();
  }
}

void Capture::State::onServerInfo(pa_context*, const pa_server_info* info, void* self) {
  auto& state = *static_cast<State*>(self);
  if (info == nullptr || !state.running) return;
  const std::string output = info->default_sink_name != nullptr ? info->default_sink_name : "";
  if (!state.followedOutput) {
    state.followedOutput = output;
  } else if (!output.empty() && output != *state.followedOutput) {
    state.dropStream();
    state.followedOutput = output;
    state.restartPending = true;
    state.stream = state.connectStream(kDefaultOutputMonitor);
    if (state.stream == nullptr) state.fail("Cannot capture sound: " + state.lastError());
  } else if (state.stream == nullptr && !output.empty()) {
    // The stream ended while its output stayed the default: not a change of output.
    state.fail("Cannot capture sound: the output's monitor ended");
  }
  // With no output at all, the capture waits for one to become the default.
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
  if (std::exchange(state.restartPending, false) && state.callbacks.restarted) {
    state.callbacks.restarted();
  }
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
  state->streamName = streamName;
  state->followsDefaultOutput = source == kDefaultOutputMonitor;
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

  state->spec = {PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(format.sampleRate),
                 static_cast<std::uint8_t>(format.channels)};
  state->buffering.maxlength = static_cast<std::uint32_t>(-1);
  state->buffering.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(
      static_cast<pa_usec_t>(format.blockMs) * PA_USEC_PER_MSEC, &state->spec));
  state->stream = state->connectStream(source == "default" ? nullptr : source.c_str());
  if (state->stream == nullptr) throw std::runtime_error(what + ": " + state->lastError());
  for (pa_stream_state_t now; (now = pa_stream_get_state(state->stream)) != PA_STREAM_READY;) {
    if (!PA_STREAM_IS_GOOD(now)) throw std::runtime_error(what + ": " + state->lastError());
    pa_threaded_mainloop_wait(state->loop);
  }
  state->callbacks = std::move(callbacks);
  state->running = true;
  if (state->followsDefaultOutput) {
    pa_context_set_subscribe_callback(state->context, &State::onServerEvent, state.get());
    if (pa_operation* subscribed =
            pa_context_subscribe(state->context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr)) {
      pa_operation_unref(subscribed);
    }
    state->askForDefaultOutput();
  }
  return std::unique_ptr<Capture>(new Capture(std::move(state)));
}

}  // namespace host::pulse

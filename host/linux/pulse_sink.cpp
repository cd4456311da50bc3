/*
 * Answers whether one named output is playing now, on a connection made and dropped within the
 * call. playing polls a non-blocking loop until onSink marks the answer done or a one-second
 * deadline passes. It sends the sink query only once, on the first pass that finds the context
 * ready. Any failure to reach the server or to ask reads as not playing.
 */
#include "host/linux/pulse_sink.h"

#include <chrono>
#include <memory>
#include <thread>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace host::pulse {
namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(1);

struct MainloopDeleter {
  void operator()(pa_mainloop* loop) const noexcept { pa_mainloop_free(loop); }
};
struct ContextDeleter {
  void operator()(pa_context* context) const noexcept {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};

struct Answer {
  bool done = false;
  bool playing = false;
};

void onSink(pa_context*, const pa_sink_info* info, int endOfList, void* answer) {
  auto& result = *static_cast<Answer*>(answer);
  // The end of the list marks the answer done; a sink that does not exist ends with done set and
  // playing still false.
  if (endOfList != 0) {
    result.done = true;
  } else if (info != nullptr) {
    // Running means at least one stream plays on it, not paused.
    result.playing = info->state == PA_SINK_RUNNING;
  }
}

}  // namespace

bool playing(const std::string& sink) {
  std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
  if (!loop) return false;
  std::unique_ptr<pa_context, ContextDeleter> context(
      pa_context_new(pa_mainloop_get_api(loop.get()), "Brevanta"));
  if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return false;
  }
  Answer answer;
  bool asked = false;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  // Polled rather than blocking, so that a server that never answers cannot hold the caller.
  while (!answer.done && std::chrono::steady_clock::now() < deadline) {
    const pa_context_state_t state = pa_context_get_state(context.get());
    // A failed or terminated context ends the wait at once with false.
    if (!PA_CONTEXT_IS_GOOD(state)) return false;
    // `asked` keeps later passes from sending the query again while the answer is on its way.
    if (state == PA_CONTEXT_READY && !asked) {
      pa_operation* operation =
          pa_context_get_sink_info_by_name(context.get(), sink.c_str(), &onSink, &answer);
      if (operation == nullptr) return false;
      pa_operation_unref(operation);
      asked = true;
    }
    // Zero dispatched sources means nothing happened on this pass, so a 1 ms sleep keeps the poll
    // from spinning on the processor.
    if (pa_mainloop_iterate(loop.get(), 0, nullptr) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // A deadline that passes before the answer arrives gives false, whatever the sink is doing.
  return answer.done && answer.playing;
}

}  // namespace host::pulse

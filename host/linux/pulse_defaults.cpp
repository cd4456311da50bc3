/*
 * Answers what the server's default output and input are doing, on a connection that lives only
 * for one call. queryDefaultDevices builds a Query, which connects and spins its own loop until
 * the context is ready. It first asks for the server info to learn the two default names, and only
 * then looks up the sink and the source by those names. Each await iterates until its operation
 * ends, while the C callbacks write through the void pointer into locals that outlive the wait.
 * Any failure of the loop or the connection becomes a std::runtime_error.
 */
#include "host/linux/pulse_defaults.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

namespace host::pulse {
namespace {

struct LoopDeleter {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};

// One question at a time on a private loop, iterated here until it is answered.
class Query {
 public:
  Query() : loop_(pa_mainloop_new()) {
    if (!loop_) throw std::runtime_error("Cannot ask the sound server: no loop");
    context_.reset(pa_context_new(pa_mainloop_get_api(loop_.get()), "Brevanta"));
    if (!context_) throw std::runtime_error("Cannot ask the sound server: no connection");
    // Never start a sound server of our own.
    if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) fail();
    // Blocks on the loop until the state reaches ready; a failed or terminated state throws rather
    // than waiting forever.
    for (pa_context_state_t now; (now = pa_context_get_state(context_.get())) != PA_CONTEXT_READY;) {
      if (!PA_CONTEXT_IS_GOOD(now)) fail();
      iterate();
    }
  }

  // Runs `operation` to its end; its callbacks fill what the caller waits for.
  void await(pa_operation* operation) {
    // A null operation means the request could not be sent; the context's error code then gives
    // the text.
    if (operation == nullptr) fail();
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) iterate();
    // The reference is dropped only after the loop, so the operation stays alive while its state
    // is polled.
    pa_operation_unref(operation);
  }

  pa_context* context() const { return context_.get(); }

 private:
  void iterate() {
    if (pa_mainloop_iterate(loop_.get(), 1, nullptr) < 0) fail();
  }
  [[noreturn]] void fail() {
    // The text comes from the context's last error code; without a context it says so instead.
    const std::string why = context_ ? pa_strerror(pa_context_errno(context_.get())) : "no connection";
    throw std::runtime_error("Cannot ask the sound server: " + why);
  }

  std::unique_ptr<pa_mainloop, LoopDeleter> loop_;
  // Members are destroyed in reverse order, so the context is disconnected and unreffed while the
  // loop it was made on still exists.
  std::unique_ptr<pa_context, ContextDeleter> context_;  // after the loop: goes first
};

struct Names {
  std::string sink;
  std::string source;
};

}  // namespace

DefaultDevices queryDefaultDevices() {
  Query query;
  Names names;
  query.await(pa_context_get_server_info(
      query.context(),
      [](pa_context*, const pa_server_info* info, void* out) {
        // A null info means the request failed; both names stay empty and the lookups below are
        // skipped.
        if (info == nullptr) return;
        auto& names = *static_cast<Names*>(out);
        if (info->default_sink_name != nullptr) names.sink = info->default_sink_name;
        if (info->default_source_name != nullptr) names.source = info->default_source_name;
      },
      &names));
  DefaultDevices defaults;
  // An empty name, from no default sink or no answer, leaves outputPlaying false.
  if (!names.sink.empty()) {
    query.await(pa_context_get_sink_info_by_name(
        query.context(), names.sink.c_str(),
        [](pa_context*, const pa_sink_info* info, int, void* out) {
          if (info != nullptr) static_cast<DefaultDevices*>(out)->outputPlaying = info->state == PA_SINK_RUNNING;
        },
        &defaults));
  }
  if (!names.source.empty()) {
    query.await(pa_context_get_source_info_by_name(
        query.context(), names.source.c_str(),
        [](pa_context*, const pa_source_info* info, int, void* out) {
          if (info != nullptr) {
            // monitor_of_sink holds the index of the monitored output, or PA_INVALID_INDEX for a
            // real input.
            static_cast<DefaultDevices*>(out)->inputIsMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
          }
        },
        &defaults));
  }
  return defaults;
}

}  // namespace host::pulse

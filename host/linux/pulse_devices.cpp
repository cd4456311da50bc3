/*
 * Keeps the server's capture devices, monitors left out, current on a threaded main loop. start
 * makes the loop, calls connect under the loop's lock and waits up to its timeout for the first
 * publish. From then on, the ready state subscribes to source events and requests a list, each
 * source event requests another, and onSource gathers entries into incoming and publishes the
 * finished list. When a context fails or cannot be made, an empty list is published and a timer
 * reconnects after kReconnectDelay. Loop-side fields are touched only on the loop thread or under
 * its lock; the result is handed to querying threads under mutex.
 */
#include "host/linux/pulse_devices.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace host::pulse {
namespace {

// Three seconds between reconnect attempts.
constexpr pa_usec_t kReconnectDelay = 3 * PA_USEC_PER_SEC;

}  // namespace

struct DeviceMonitor::State {
  ~State();

  // Loop thread, or any thread holding the loop's lock.
  void connect();
  void dropContext();
  void scheduleReconnect();
  void requestList();
  void publish(std::optional<std::vector<CaptureDevice>> list, bool isConnected);

  static void onState(pa_context* context, void* self);
  static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                      void* self);
  static void onSource(pa_context* context, const pa_source_info* info, int endOfList,
                       void* self);
  static void onReconnect(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                          void* self);

  // Immutable after start.
  pa_threaded_mainloop* loop = nullptr;

  // Guarded by the loop's lock.
  pa_context* context = nullptr;
  // The pending reconnect timer, or null; scheduleReconnect keeps at most one.
  pa_time_event* reconnect = nullptr;
  std::vector<CaptureDevice> incoming;  // the list being read
  bool listing = false;                 // a list request is under way
  bool listAgain = false;               // devices changed while it was

  // Guarded by mutex.
  mutable std::mutex mutex;
  std::condition_variable answered;
  std::vector<CaptureDevice> devices;
  bool isConnected = false;
  bool hasAnswered = false;  // the first attempt has ended, listed or failed
};

DeviceMonitor::State::~State() {
  if (loop == nullptr) return;
  // Timer and context are released under the loop's lock so no callback runs during teardown; the
  // lock is released before stop, which waits for the loop thread to end.
  pa_threaded_mainloop_lock(loop);
  if (reconnect != nullptr) pa_threaded_mainloop_get_api(loop)->time_free(reconnect);
  dropContext();
  pa_threaded_mainloop_unlock(loop);
  pa_threaded_mainloop_stop(loop);
  pa_threaded_mainloop_free(loop);
}

void DeviceMonitor::State::connect() {
  context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Brevanta");
  if (context == nullptr) {
    // Publishing marks the first attempt answered, so start stops waiting at once instead of
    // sitting out its timeout.
    publish(std::vector<CaptureDevice>{}, false);
    scheduleReconnect();
    return;
  }
  pa_context_set_state_callback(context, &State::onState, this);
  // Never start a sound server of our own: a desktop without one has no microphones.
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    // The context that could not connect is released now; the timer makes a fresh one.
    dropContext();
    publish(std::vector<CaptureDevice>{}, false);
    scheduleReconnect();
  }
}

void DeviceMonitor::State::dropContext() {
  if (context == nullptr) return;
  // Callbacks are cleared first so the state change the disconnect causes does not reach onState
  // and schedule yet another reconnect.
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_set_subscribe_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
  context = nullptr;
  // A half-read list from the dropped context is discarded, and no list request counts as under
  // way any more.
  incoming.clear();
  listing = listAgain = false;
}

void DeviceMonitor::State::scheduleReconnect() {
  // A second failure before the timer fires changes nothing.
  if (reconnect != nullptr) return;
  timeval when{};
  // pa_gettimeofday fills `when` with now and returns it; adding the delay gives an absolute time
  // three seconds on.
  pa_timeval_add(pa_gettimeofday(&when), kReconnectDelay);
  reconnect = pa_threaded_mainloop_get_api(loop)->time_new(pa_threaded_mainloop_get_api(loop),
                                                           &when, &State::onReconnect, this);
}

void DeviceMonitor::State::requestList() {
  // Changes during a read fold into one more request after it ends: three events while a list is
  // read give one further list, not three.
  if (listing) {
    listAgain = true;
    return;
  }
  pa_operation* operation = pa_context_get_source_info_list(context, &State::onSource, this);
  if (operation == nullptr) return;  // the context is failing; its state callback follows
  // The operation runs on without this reference; its callback carries the results.
  pa_operation_unref(operation);
  listing = true;
}

void DeviceMonitor::State::publish(std::optional<std::vector<CaptureDevice>> list,
                                   bool connectedNow) {
  {
    std::lock_guard lock(mutex);
    // A nullopt list keeps the previous devices but still updates the flags and wakes the waiter.
    if (list) devices = std::move(*list);
    isConnected = connectedNow;
    hasAnswered = true;
  }
  answered.notify_all();
}

void DeviceMonitor::State::onState(pa_context* context, void* self) {
  auto& state = *static_cast<State*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      // The event callback is set before subscribing, and a list is requested at once, since the
      // subscription reports only changes to come.
      pa_context_set_subscribe_callback(context, &State::onEvent, self);
      pa_operation* subscribed =
          pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr);
      if (subscribed != nullptr) pa_operation_unref(subscribed);
      state.requestList();
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      // The context is dropped by the reconnect, outside its own callback.
      state.incoming.clear();
      // Clearing listing lets the next connection's first request go out instead of being queued
      // behind this dead one.
      state.listing = state.listAgain = false;
      state.publish(std::vector<CaptureDevice>{}, false);
      state.scheduleReconnect();
      break;
    default:
      break;
  }
}

void DeviceMonitor::State::onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t,
                                   void* self) {
  // Only source events cause a new list; whether a source was added, changed or removed is not
  // looked at, as each rereads the whole list.
  if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return;
  static_cast<State*>(self)->requestList();
}

void DeviceMonitor::State::onSource(pa_context*, const pa_source_info* info, int endOfList,
                                    void* self) {
  auto& state = *static_cast<State*>(self);
  if (endOfList == 0) {
    // Monitors of outputs are skipped: a list of one microphone and two outputs' monitors
    // publishes one device.
    if (info->monitor_of_sink != PA_INVALID_INDEX) return;
    const std::string name = info->name != nullptr ? info->name : "";
    state.incoming.push_back(
        {name, info->description != nullptr ? std::string(info->description) : name});
    return;
  }
  // A positive endOfList ends a complete list, a negative one a failed read; either way the
  // request is finished.
  state.listing = false;
  if (endOfList > 0) {
    // exchange hands the gathered list over and leaves incoming empty for the next read.
    state.publish(std::exchange(state.incoming, {}), true);
  } else {
    // The list could not be read; the previous one stands until the next change.
    state.incoming.clear();
    state.publish(std::nullopt, true);
  }
  // If sources changed during the read, exactly one more list is asked for now.
  if (std::exchange(state.listAgain, false)) state.requestList();
}

void DeviceMonitor::State::onReconnect(pa_mainloop_api* api, pa_time_event* event,
                                       const timeval*, void* self) {
  auto& state = *static_cast<State*>(self);
  // The timer fires once: it is freed in its own callback and the field cleared, so
  // scheduleReconnect can arm a new one.
  api->time_free(event);
  state.reconnect = nullptr;
  // Drops the failed context that onState left in place, since it was not released inside its own
  // state callback.
  state.dropContext();
  state.connect();
}

DeviceMonitor::DeviceMonitor(std::unique_ptr<State> state) : state_(std::move(state)) {}

DeviceMonitor::~DeviceMonitor() = default;

std::unique_ptr<DeviceMonitor> DeviceMonitor::start(std::chrono::milliseconds firstListTimeout) {
  auto state = std::make_unique<State>();
  state->loop = pa_threaded_mainloop_new();
  // Without a loop the monitor still exists, lists nothing and reports disconnected; State's
  // destructor sees the null loop and does nothing.
  if (state->loop == nullptr) return std::unique_ptr<DeviceMonitor>(new DeviceMonitor(std::move(state)));
  if (pa_threaded_mainloop_start(state->loop) < 0) {
    pa_threaded_mainloop_free(state->loop);
    // Cleared after freeing, so State's destructor does not stop or free the loop again.
    state->loop = nullptr;
    return std::unique_ptr<DeviceMonitor>(new DeviceMonitor(std::move(state)));
  }
  // The loop thread is already running, so connect, which touches loop-side fields, must hold the
  // loop's lock.
  pa_threaded_mainloop_lock(state->loop);
  state->connect();
  pa_threaded_mainloop_unlock(state->loop);
  {
    std::unique_lock lock(state->mutex);
    // Waits until the first attempt publishes a list or a failure, or the timeout passes; a
    // timeout is no error, the queries simply answer empty and disconnected until a publish comes.
    state->answered.wait_for(lock, firstListTimeout, [&] { return state->hasAnswered; });
  }
  return std::unique_ptr<DeviceMonitor>(new DeviceMonitor(std::move(state)));
}

bool DeviceMonitor::connected() const {
  std::lock_guard lock(state_->mutex);
  return state_->isConnected;
}

std::vector<CaptureDevice> DeviceMonitor::devices() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy, so the caller's list is unaffected by later publishes.
  return state_->devices;
}

}  // namespace host::pulse

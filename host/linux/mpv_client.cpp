/*
 * Wraps one libmpv handle: creation with start-up options, commands built as node maps, property
 * access and observation, and a non-blocking event poll that reduces mpv events to the Event
 * variant. NodeMap assembles key/value node lists that point into caller-owned strings, so those
 * strings and nested maps must outlive the mpv_command_node call. NodeResult owns and frees the
 * reply node. The wakeup function is held on the heap so its address stays fixed while mpv holds
 * it.
 */
#include "host/linux/mpv_client.h"

#include <mpv/client.h>

namespace host::mpv {

namespace {

// Node lists that point into strings owned by the caller, for mpv_command_node.
class NodeMap {
 public:
  // Only pointers are kept: `key` and `value` must stay alive and unchanged until the command has
  // run.
  void add(const char* key, const std::string& value) {
    keys_.push_back(const_cast<char*>(key));
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(value.c_str());
    values_.push_back(node);
  }
  void addMap(const char* key, NodeMap& map) {
    keys_.push_back(const_cast<char*>(key));
    mpv_node node{};
    node.format = MPV_FORMAT_NODE_MAP;
    // Points at the nested map's list as it stands now; adding to `map` afterwards may reallocate
    // its vectors and leave this pointer stale.
    node.u.list = &map.list();
    values_.push_back(node);
  }
  mpv_node_list& list() {
    // Rebuilt from the vectors on each call, so the returned list reflects every add made so far.
    list_ = mpv_node_list{static_cast<int>(values_.size()), values_.data(), keys_.data()};
    return list_;
  }

 private:
  std::vector<char*> keys_;
  std::vector<mpv_node> values_;
  mpv_node_list list_{};
};

class NodeResult {
 public:
  NodeResult() = default;
  NodeResult(const NodeResult&) = delete;
  NodeResult& operator=(const NodeResult&) = delete;
  // Copying is deleted, so whatever mpv wrote into the node is freed exactly once.
  ~NodeResult() { mpv_free_node_contents(&node_); }
  mpv_node* get() { return &node_; }
  std::optional<std::int64_t> integer(std::string_view key) const {
    if (node_.format != MPV_FORMAT_NODE_MAP) return std::nullopt;
    const mpv_node_list* map = node_.u.list;
    for (int i = 0; i < map->num; ++i) {
      // An entry with the right key but another format is skipped rather than converted.
      if (key == map->keys[i] && map->values[i].format == MPV_FORMAT_INT64) {
        return map->values[i].u.int64;
      }
    }
    return std::nullopt;
  }

 private:
  mpv_node node_{};
};

EndReason reasonOf(mpv_end_file_reason reason) {
  switch (reason) {
    case MPV_END_FILE_REASON_EOF: return EndReason::endOfFile;
    case MPV_END_FILE_REASON_STOP: return EndReason::stopped;
    case MPV_END_FILE_REASON_ERROR: return EndReason::failed;
    default: return EndReason::other;
  }
}

void wakeupTrampoline(void* context) {
  // Called on the core's threads; the function only posts.
  (*static_cast<std::function<void()>*>(context))();
}

}  // namespace

Error::Error(std::string_view operation, int code)
    : std::runtime_error(std::string(operation) + ": " + mpv_error_string(code)) {}

int check(int code, std::string_view operation) {
  if (code < 0) throw Error(operation, code);
  return code;
}

void HandleDeleter::operator()(mpv_handle* handle) const noexcept {
  // The callback is cleared before the core is torn down. Members are destroyed in reverse order,
  // so handle_ goes before wakeup_.
  mpv_set_wakeup_callback(handle, nullptr, nullptr);
  mpv_terminate_destroy(handle);
}

Client::Client(HandlePtr handle) : handle_(std::move(handle)) {}

Client Client::create(const Options& options) {
  HandlePtr handle(mpv_create());
  // A null handle from mpv_create is reported as out of memory.
  if (!handle) throw Error("mpv_create", MPV_ERROR_NOMEM);
  for (const auto& [name, value] : options) {
    // The first option that fails throws with its name; HandlePtr frees the half-built core.
    check(mpv_set_option_string(handle.get(), name.c_str(), value.c_str()), "set option " + name);
  }
  check(mpv_initialize(handle.get()), "mpv_initialize");
  return Client(std::move(handle));
}

std::int64_t Client::loadFile(const std::string& url, const Options& fileOptions) {
  NodeMap perFile;
  for (const auto& [name, value] : fileOptions) perFile.add(name.c_str(), value);
  // Held in locals because NodeMap keeps only pointers to their characters.
  const std::string name = "loadfile", flags = "replace";
  NodeMap command;
  command.add("name", name);
  command.add("url", url);
  command.add("flags", flags);
  command.addMap("options", perFile);
  mpv_node node{};
  node.format = MPV_FORMAT_NODE_MAP;
  node.u.list = &command.list();
  NodeResult result;
  check(mpv_command_node(handle_.get(), &node, result.get()), "loadfile");
  const auto entryId = result.integer("playlist_entry_id");
  // A reply without an integer playlist_entry_id is treated as a generic failure.
  if (!entryId) throw Error("loadfile", MPV_ERROR_GENERIC);
  return *entryId;
}

void Client::stop() {
  const char* command[] = {"stop", nullptr};
  check(mpv_command(handle_.get(), command), "stop");
}

void Client::setFlag(const char* property, bool value) {
  int flag = value ? 1 : 0;
  check(mpv_set_property(handle_.get(), property, MPV_FORMAT_FLAG, &flag), property);
}

bool Client::seekExact(double seconds) {
  // std::to_string prints six decimals, for example 12.5 becomes "12.500000".
  const std::string target = std::to_string(seconds);
  const char* command[] = {"seek", target.c_str(), "absolute+exact", nullptr};
  // A refusal is returned as false instead of thrown.
  return mpv_command(handle_.get(), command) >= 0;
}

std::optional<double> Client::doubleProperty(const char* property) const {
  double value = 0;
  if (mpv_get_property(handle_.get(), property, MPV_FORMAT_DOUBLE, &value) < 0) return std::nullopt;
  return value;
}

void Client::observeFlag(std::uint64_t id, const char* property) {
  check(mpv_observe_property(handle_.get(), id, property, MPV_FORMAT_FLAG), property);
}

void Client::observeInteger(std::uint64_t id, const char* property) {
  check(mpv_observe_property(handle_.get(), id, property, MPV_FORMAT_INT64), property);
}

void Client::setWakeup(std::function<void()> wakeup) {
  // The callback is unregistered before the old function is freed, so mpv never calls a destroyed
  // object. An empty function leaves it unregistered.
  mpv_set_wakeup_callback(handle_.get(), nullptr, nullptr);
  wakeup_.reset();
  if (!wakeup) return;
  wakeup_ = std::make_unique<std::function<void()>>(std::move(wakeup));
  mpv_set_wakeup_callback(handle_.get(), wakeupTrampoline, wakeup_.get());
}

std::optional<Event> Client::nextEvent() {
  for (;;) {
    // A timeout of 0 makes mpv return MPV_EVENT_NONE at once when the queue is empty.
    const mpv_event* event = mpv_wait_event(handle_.get(), 0);
    switch (event->event_id) {
      case MPV_EVENT_NONE:
        return std::nullopt;
      case MPV_EVENT_START_FILE:
        return FileStarted{static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id};
      case MPV_EVENT_FILE_LOADED:
        return FileLoaded{};
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        const EndReason reason = reasonOf(end->reason);
        return FileEnded{end->playlist_entry_id, reason,
                         reason == EndReason::failed ? mpv_error_string(end->error) : ""};
      }
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event->data);
        PropertyChanged changed{event->reply_userdata, std::nullopt};
        // A flag arrives as an int 0 or 1 and is widened. Any other format leaves `value` empty,
        // as for an unavailable property.
        if (change->format == MPV_FORMAT_FLAG) changed.value = *static_cast<const int*>(change->data);
        if (change->format == MPV_FORMAT_INT64) {
          changed.value = *static_cast<const std::int64_t*>(change->data);
        }
        return changed;
      }
      default:
        // Consumed and skipped, so the loop reaches the next followed event or NONE.
        continue;  // log lines, reconfigurations and the like are not followed
    }
  }
}

}  // namespace host::mpv

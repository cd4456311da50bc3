#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct mpv_handle;

// One libmpv core, reached through the client API. Commands and property reads may be
// made from any thread but the render thread; events are taken by one thread at a time.
namespace host::mpv {

// A failed libmpv call; what() is "<operation>: <mpv_error_string text>".
class Error : public std::runtime_error {
 public:
  Error(std::string_view operation, int code);
};

// Returns `code` when it is not negative; otherwise throws Error(operation, code).
int check(int code, std::string_view operation);

using Options = std::vector<std::pair<std::string, std::string>>;

// Events of the core, reduced to what the player follows.
struct FileStarted {
  std::int64_t entryId = 0;
};
struct FileLoaded {};
enum class EndReason { endOfFile, stopped, failed, other };
struct FileEnded {
  std::int64_t entryId = 0;
  EndReason reason = EndReason::other;
  std::string error;  // mpv's text when `reason` is `failed`
};
// A property observed under `id` changed; no value while the property is unavailable.
struct PropertyChanged {
  std::uint64_t id = 0;
  std::optional<std::int64_t> value;
};
using Event = std::variant<FileStarted, FileLoaded, FileEnded, PropertyChanged>;

struct HandleDeleter {
  void operator()(mpv_handle* handle) const noexcept;
};
using HandlePtr = std::unique_ptr<mpv_handle, HandleDeleter>;

class Client {
 public:
  // Creates and initialises a core with `options` (name, value) set before start-up.
  static Client create(const Options& options);

  // Replaces what the core plays with `url`; `fileOptions` hold for this file only.
  // Returns the new playlist entry's id.
  std::int64_t loadFile(const std::string& url, const Options& fileOptions);
  // Drops the file being played; the core goes idle.
  void stop();
  void setFlag(const char* property, bool value);
  // Moves to `seconds` frame-exactly; false when the core refused (nothing loaded).
  bool seekExact(double seconds);
  std::optional<double> doubleProperty(const char* property) const;

  // Reports changes of a flag or integer property as PropertyChanged{id, 0/1 or value}.
  void observeFlag(std::uint64_t id, const char* property);
  void observeInteger(std::uint64_t id, const char* property);

  // `wakeup` is called from the core's threads whenever events are waiting; it must not
  // call into the core. Reset it (empty function) before the client goes away.
  void setWakeup(std::function<void()> wakeup);
  // The next waiting event, or nothing when none is waiting. Never blocks.
  std::optional<Event> nextEvent();

  mpv_handle* handle() const { return handle_.get(); }

 private:
  explicit Client(HandlePtr handle);

  // Declared first, so the wakeup outlives the core it is registered with.
  std::unique_ptr<std::function<void()>> wakeup_;
  HandlePtr handle_;
};

}  // namespace host::mpv

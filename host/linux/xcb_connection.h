#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;

// A connection to the X server, for queries made from any one thread at a time.
namespace host::xcb {

// Owns a reply (or any malloc'd block) that XCB handed out.
struct FreeDeleter {
  void operator()(void* block) const noexcept { std::free(block); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// One event from the server. Its bytes are the protocol's event, which the .cpp files that
// include XCB read as the event type `kind` names.
class Event {
 public:
  explicit Event(Reply<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // The event's code, without the bit that marks events sent by another client.
  std::uint8_t kind() const { return bytes_.get()[0] & 0x7f; }
  template <typename T>
  const T& as() const {
    return *reinterpret_cast<const T*>(bytes_.get());
  }

 private:
  Reply<std::uint8_t> bytes_;
};

class Connection {
 public:
  // Connects to the display named by DISPLAY. Throws CaptureError with the reason when no
  // server is reachable.
  static Connection open();

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  ~Connection();

  xcb_connection_t* get() const { return connection_.get(); }
  // The root window of the default screen.
  std::uint32_t root() const { return root_; }
  // The atom of `name`, created when the server does not know it yet; 0 on failure.
  std::uint32_t atom(const std::string& name) const;
  // The name of `atom`; empty when the server does not know it.
  std::string atomName(std::uint32_t atom) const;

  // Waits until the server has handled every request sent so far; the events they caused
  // are queued by then.
  void sync() const;
  // The next queued event, waiting for one at most `timeout`; nothing when none came.
  // Throws CaptureError when the connection to the server is lost.
  std::optional<Event> nextEvent(std::chrono::milliseconds timeout = {}) const;
  // The socket, for waiting on an event loop; readable when events may have come.
  int fileDescriptor() const;

 private:
  struct Disconnect {
    void operator()(xcb_connection_t* connection) const noexcept;
  };
  Connection(std::unique_ptr<xcb_connection_t, Disconnect> connection, std::uint32_t root)
      : connection_(std::move(connection)), root_(root) {}

  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  std::uint32_t root_ = 0;
};

}  // namespace host::xcb

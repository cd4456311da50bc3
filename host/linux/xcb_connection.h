#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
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

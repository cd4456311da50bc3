#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Bytes between the two deliverables. The messenger has two ends, one for the host and
// one for the application library; what one end sends reaches the handler that the other
// end installed for the channel. Main thread only.
namespace engine {

using Bytes = std::vector<std::uint8_t>;

// Removes its handler when destroyed or reset.
class Registration {
 public:
  Registration() = default;
  explicit Registration(std::function<void()> remove) : remove_(std::move(remove)) {}
  Registration(Registration&& other) noexcept;
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() { reset(); }
  void reset();

 private:
  std::function<void()> remove_;
};

class BinaryMessenger {
 public:
  // Called once with the reply; an empty reply means the channel had no handler, or one
  // of the two ends went away before the answer came.
  using Reply = std::function<void(Bytes reply)>;
  // Must call `reply` exactly once, now or later.
  using Handler = std::function<void(Bytes message, Reply reply)>;

  // Two connected ends; the first is the host's, the second the application's.
  static std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>>
  createPair();

  virtual ~BinaryMessenger() = default;

  // Delivers `message` to the other end's handler for `channel` from a posted event, never
  // inside this call; the reply reaches `onReply` from a posted event too.
  virtual void send(const std::string& channel, Bytes message, Reply onReply = {}) = 0;

  // One handler slot per channel on this end; installing replaces the earlier handler.
  [[nodiscard]] virtual Registration setMessageHandler(const std::string& channel,
                                                       Handler handler) = 0;
};

}  // namespace engine

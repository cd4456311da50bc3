#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The sound server's capture devices, kept current by a subscription.
namespace host::pulse {

// One capture device of the sound server (monitors of outputs are not devices).
struct CaptureDevice {
  std::string name;         // the server's identifier, stable across restarts
  std::string description;  // the name shown to people
  bool operator==(const CaptureDevice&) const = default;
};

// A connection to the sound server named by the environment, on a main loop thread of its
// own. The list is refreshed whenever the server reports a capture device added, changed or
// removed; when the server goes away the list empties and the monitor reconnects every few
// seconds. Queries may come from any thread.
class DeviceMonitor {
 public:
  // Connects and waits at most `firstListTimeout` for the first list, so that the first
  // queries already answer. Never fails: without a sound server the monitor lists nothing
  // and counts as disconnected until one appears.
  static std::unique_ptr<DeviceMonitor> start(
      std::chrono::milliseconds firstListTimeout = std::chrono::seconds(2));
  ~DeviceMonitor();
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // Whether the server accepted the connection and answers.
  bool connected() const;
  // The capture devices in the server's order; empty while disconnected.
  std::vector<CaptureDevice> devices() const;

 private:
  struct State;
  explicit DeviceMonitor(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace host::pulse

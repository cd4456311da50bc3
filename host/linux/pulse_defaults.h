#pragma once

// What the sound server's defaults are doing at this moment.
namespace host::pulse {

struct DefaultDevices {
  // The default output is playing something (its state is "running").
  bool outputPlaying = false;
  // The default input is the monitor of an output: no microphone is there, and the
  // server stands in what the computer plays.
  bool inputIsMonitor = false;
};

// Asks the server named by the environment, on a connection of its own. Blocking (a few
// round trips); any thread. Throws std::runtime_error with a readable text when the server
// cannot be reached.
DefaultDevices queryDefaultDevices();

}  // namespace host::pulse

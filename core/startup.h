#pragma once

#include <memory>

#include "core/channels/capture_channel.h"
#include "core/control/control_server.h"
#include "core/prefs_store.h"
#include "core/recorder/recorder_store.h"

namespace engine {
class BinaryMessenger;
}

// Start-up of the application library, without the interface.
namespace core {

// The objects that live as long as the program, in the order they are made. The control
// server holds the method table with its one player client.
struct AppCore {
  std::shared_ptr<PrefsStore> prefs;
  std::shared_ptr<MethodChannelCapture> capture;
  std::shared_ptr<RecorderStore> recorder;
  std::unique_ptr<ControlServer> control;
};

// Makes the preference store (reading its file), the capture client on `messenger`, and
// the recorder store; starts the recorder's init; builds the control method table (the
// recorder's methods, then the editor's over a new player client) and starts the control
// server. Nothing is waited for: init and the server's start run on as the event loop
// turns. A server that cannot start is written to the debug log as "control server failed
// to start: " and its reason, and the program goes on without it. `messenger` must outlive
// the result. Main thread only.
std::unique_ptr<AppCore> startAppCore(engine::BinaryMessenger& messenger);

}  // namespace core

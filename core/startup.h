#pragma once

#include <memory>
#include <string>

#include "core/channels/capture_channel.h"
#include "core/control/control_server.h"
#include "core/editor/storyboard_store.h"
#include "core/prefs_store.h"
#include "core/recorder/recorder_store.h"
#include "services/ai_key_store.h"
#include "services/google_auth.h"

namespace engine {
class BinaryMessenger;
class PlatformViewRegistry;
}  // namespace engine

// Start-up of the application library: the composition root of everything below the
// screens.
namespace core {

// The objects that live as long as the program, and the factories of those that live as
// long as a screen. Main thread only.
class AppCore {
 public:
  // In this order: the preference store (reading its file), the capture client on
  // `messenger`, the recorder store and the start of its init, the control method table
  // (the recorder's methods, then the editor's over a player client of their own) and the
  // start of the control server. Nothing is waited for: init and the server's start run on
  // as the event loop turns. A server that cannot start is written to the debug log as
  // "control server failed to start: " and its reason, and the program goes on without
  // it. `messenger` and `views` must outlive the core.
  AppCore(engine::BinaryMessenger& messenger, engine::PlatformViewRegistry& views);
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;
  ~AppCore();

  const std::shared_ptr<PrefsStore>& prefs() const { return prefs_; }
  const std::shared_ptr<CaptureChannel>& capture() const { return capture_; }
  const std::shared_ptr<RecorderStore>& recorder() const { return recorder_; }
  // The process-wide store of the user's AI key.
  services::AiKeyStore& keyStore() const { return keyStore_; }
  // The host's views, such as the preview's "brevanta/player-view".
  engine::PlatformViewRegistry& views() const { return views_; }

  // A new editor session on the take whose project file is `sidecarPath`: a storyboard
  // store with a player client of its own, which takes the player's events from any
  // earlier session. Not loaded: the opener calls load().
  std::shared_ptr<StoryboardStore> openEditor(std::string sidecarPath) const;
  // A Google sign-in over the Drive settings as they are on disk now.
  std::shared_ptr<services::GoogleAuth> newGoogleAuth() const;

 private:
  engine::BinaryMessenger& messenger_;
  engine::PlatformViewRegistry& views_;
  std::shared_ptr<PrefsStore> prefs_;
  std::shared_ptr<CaptureChannel> capture_;
  std::shared_ptr<RecorderStore> recorder_;
  services::AiKeyStore& keyStore_;
  std::unique_ptr<ControlServer> control_;
};

}  // namespace core

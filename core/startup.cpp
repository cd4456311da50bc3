/*
 * Builds the objects that live as long as the program and starts the recorder's init and the
 * control server without waiting for either. It also makes per-screen editor sessions and sign-ins
 * on demand.
 */
#include "core/startup.h"

#include <string_view>
#include <utility>

#include "base/async.h"
#include "base/errors.h"
#include "base/log.h"
#include "core/channels/player_channel.h"
#include "core/control/control_methods.h"
#include "engine/binary_messenger.h"
#include "services/ai/ai_client.h"
#include "services/drive_config.h"

namespace core {

namespace {

// The program runs on without the socket, so the reason goes where a user looks.
QCoro::Task<void> startServer(ControlServer& server) {
  // Catching the failure here keeps it from escaping the spawned task.
  try {
    co_await server.start();
  } catch (...) {
    base::warningLog("control server failed to start: " + base::describeCurrentFailure());
  }
}

}  // namespace

// Members are built in declaration order, so prefs_ and capture_ exist before recorder_ is created
// from them.
AppCore::AppCore(engine::BinaryMessenger& messenger, engine::PlatformViewRegistry& views)
    : messenger_(messenger),
      views_(views),
      prefs_(std::make_shared<PrefsStore>()),
      capture_(std::make_shared<MethodChannelCapture>(messenger)),
      recorder_(RecorderStore::create(capture_, prefs_)),
      keyStore_(services::brevantaKeyStore()) {
  // init installs the handlers of the host's calls before it first calls the host.
  base::spawn(recorder_->init(), "recorder init");

  // The recorder's handlers are added before the editor's.
  ControlHandlers table;
  table.addAll(recorderHandlers(recorder_));
  table.addAll(editorHandlers(
      capture_, [](std::string_view key) { return services::aiClientOrNull(key); },
      std::make_shared<MethodChannelPlayer>(messenger)));
  // control_ is the last member declared, so it is destroyed first.
  control_ = std::make_unique<ControlServer>(std::move(table));
  base::spawn(startServer(*control_));
}

AppCore::~AppCore() = default;

std::shared_ptr<StoryboardStore> AppCore::openEditor(std::string sidecarPath) const {
  // Each session gets its own player client on the shared messenger.
  return StoryboardStore::create(capture_, std::move(sidecarPath),
                                 std::make_shared<MethodChannelPlayer>(messenger_));
}

std::shared_ptr<services::GoogleAuth> AppCore::newGoogleAuth() const {
  // The Drive settings are read on every call, so each sign-in sees them as they are now.
  return services::GoogleAuth::create(services::DriveConfig().load());
}

}  // namespace core

#include "core/startup.h"

#include <string_view>
#include <utility>

#include "base/async.h"
#include "core/channels/player_channel.h"
#include "core/control/control_methods.h"
#include "engine/binary_messenger.h"
#include "services/ai/ai_client.h"

namespace core {

namespace {

QCoro::Task<void> startServer(ControlServer& server) { co_await server.start(); }

}  // namespace

std::unique_ptr<AppCore> startAppCore(engine::BinaryMessenger& messenger) {
  auto app = std::make_unique<AppCore>();
  app->prefs = std::make_shared<PrefsStore>();
  app->capture = std::make_shared<MethodChannelCapture>(messenger);
  app->recorder = RecorderStore::create(app->capture, app->prefs);
  // init installs the handlers of the host's calls before it first calls the host.
  base::spawn(app->recorder->init(), "recorder init");

  ControlHandlers table;
  table.addAll(recorderHandlers(app->recorder));
  table.addAll(editorHandlers(
      app->capture, [](std::string_view key) { return services::aiClientOrNull(key); },
      std::make_shared<MethodChannelPlayer>(messenger)));
  app->control = std::make_unique<ControlServer>(std::move(table));
  base::spawn(startServer(*app->control), "control server failed to start");
  return app;
}

}  // namespace core

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "host/contract/player_endpoint.h"
#include "host/media/composition.h"
#include "host/player/shared_player.h"

namespace host {

// The host's end of the channel "brevanta/player": owns the one shared player of the
// process, answers the application's "load", "play", "pause", "seek" and "stop", and
// sends it "position" while playing and "ended" when the current item played to its end.
// Main thread only; made once by the main window and kept for the life of the process.
class PlayerBridge final : public QObject, public PlayerEndpoint {
 public:
  inline static const std::string kChannelName = "brevanta/player";

  // Installs the method handler. The player starts on its first use (a view or a load):
  // only the editor shows it, and the program's start does not wait for it. When the
  // player cannot start, the bridge still answers: "load" fails with the reason, views
  // stay black. `messenger` must outlive the bridge.
  explicit PlayerBridge(engine::BinaryMessenger& messenger,
                        const SharedPlayer::Settings& settings = {});
  ~PlayerBridge() override;

  engine::PlatformViewRegistry::Factory viewFactory() override;

 private:
  void handle(const engine::MethodCall& call, engine::MethodResult result);
  void load(const engine::Value& arguments, engine::MethodResult& result);
  // Builds the composition off the main thread, then hands the item to the player if
  // this is still the newest load.
  static QCoro::Task<void> loadItem(QPointer<PlayerBridge> self, std::filesystem::path source,
                                    std::vector<Span> spans, std::uint64_t request,
                                    engine::MethodResult result);
  void sendToApplication(std::string method, engine::Value arguments);
  // The player, started by the first call; null when it could not start.
  SharedPlayer* player();

  // Immutable after construction.
  const SharedPlayer::Settings settings_;
  std::shared_ptr<const engine::MethodChannel> channel_;

  // Main thread only.
  bool playerTried_ = false;
  std::unique_ptr<SharedPlayer> player_;  // null until started, or when it could not start
  std::string playerFailure_;             // why it could not
  std::uint64_t newestLoad_ = 0;

  // Last, so that no call arrives while the rest is being torn down.
  engine::Registration handler_;
};

}  // namespace host

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/channels/capture_channel.h"
#include "core/model/storyboard.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

// The application side of the player channel: drives the host's one preview player and
// receives its play position and end of playback. Main thread only.
namespace core {

inline constexpr const char* kPlayerChannelName = "brevanta/player";
// The platform view type of the host's view of the player's picture.
inline constexpr const char* kPlayerViewType = "brevanta/player-view";

// Every operation completes when the host has answered; its error reply fails it with
// engine::PlatformException, a missing handler with engine::MissingPluginException. Reply
// values are not used. Positions are milliseconds of the cut as played.
class PlayerChannel {
 public:
  using PositionHandler = std::function<void(std::int64_t ms)>;
  using EndedHandler = std::function<void()>;

  virtual ~PlayerChannel() = default;

  // Gives the player the cut of the take's media `path`: the plan's spans in order, each
  // from its own media when `sources` names one.
  virtual QCoro::Task<void> load(std::string path, std::vector<RenderSpan> plan,
                                 RenderSources sources) = 0;
  virtual QCoro::Task<void> play() = 0;
  virtual QCoro::Task<void> pause() = 0;
  virtual QCoro::Task<void> seek(std::int64_t ms) = 0;
  virtual QCoro::Task<void> stop() = 0;

  // Installs the one handler of the player's events ("position" every tenth of a second
  // while playing, "ended"), taking them away from any earlier client. Each event calls its
  // handler and is then answered; a "position" whose "ms" is not an integer is answered
  // with an error and calls nothing.
  virtual void setEventHandlers(PositionHandler onPosition, EndedHandler onEnded) = 0;
};

// The client over the method channel "brevanta/player" of the application's messenger,
// which must outlive it. All instances share the host's one player and one event slot.
// Destroying the client removes its event handler, unless a newer client has taken the slot.
class MethodChannelPlayer final : public PlayerChannel {
 public:
  explicit MethodChannelPlayer(engine::BinaryMessenger& messenger);
  MethodChannelPlayer(const MethodChannelPlayer&) = delete;
  MethodChannelPlayer& operator=(const MethodChannelPlayer&) = delete;

  QCoro::Task<void> load(std::string path, std::vector<RenderSpan> plan,
                         RenderSources sources) override;
  QCoro::Task<void> play() override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> seek(std::int64_t ms) override;
  QCoro::Task<void> stop() override;

  void setEventHandlers(PositionHandler onPosition, EndedHandler onEnded) override;

 private:
  QCoro::Task<void> send(std::string method, engine::Value arguments = {});

  engine::MethodChannel channel_;
  engine::Registration events_;
};

}  // namespace core

/*
 * Connects the player channel to one SharedPlayer that is opened on first use. handle dispatches
 * the commands. play, pause, seek and stop answer success even when no player exists, while load
 * opens the player on demand and builds the timeline on a background lane before handing it over.
 * Loads are numbered through newestLoad_, so only the latest one replaces the player's item and
 * overtaken ones simply succeed. The player's "position" and "ended" events go back through
 * sendToApplication, and each callback holds a QPointer so a destroyed bridge is never touched.
 */
#include "host/bridge/player_bridge.h"

#include <functional>

#include "base/async.h"
#include "base/errors.h"
#include "base/log.h"
#include "engine/work_lane.h"
#include "host/bridge/capture_replies.h"
#include "host/bridge/channel_arguments.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/player/player_timeline.h"
#include "host/player/player_view.h"

namespace host {
namespace {

// Building a timeline opens the cut's files, which come from outside: a share of the pool
// of its own.
const engine::WorkLane& timelineLane() {
  // A function-local static, made on the first call and shared by every load.
  static const engine::WorkLane lane;
  return lane;
}

}  // namespace

PlayerBridge::PlayerBridge(engine::BinaryMessenger& messenger,
                           const SharedPlayer::Settings& settings)
    : settings_(settings),
      channel_(std::make_shared<engine::MethodChannel>(messenger, kChannelName)) {
  QPointer<PlayerBridge> self(this);
  handler_ = channel_->setMethodCallHandler(
      engine::MethodChannel::Handler([self](const engine::MethodCall& call,
                                            engine::MethodResult result) {
        // The QPointer guard drops calls that arrive once the bridge is gone.
        if (self) self->handle(call, std::move(result));
      }));
}

PlayerBridge::~PlayerBridge() = default;

engine::PlatformViewRegistry::Factory PlayerBridge::viewFactory() {
  QPointer<PlayerBridge> self(this);
  // Views ask for the player only when they need it, so the first view may open it; they get null
  // when the bridge is gone or the player could not start.
  return PlayerViewFactory([self] { return self ? self->player() : nullptr; });
}

SharedPlayer* PlayerBridge::player() {
  // playerTried_ makes the open happen at most once: a failed open is not retried, later calls get
  // null, and load answers with the kept playerFailure_.
  if (playerTried_) return player_.get();
  playerTried_ = true;
  try {
    player_ = SharedPlayer::open(settings_);
  } catch (...) {
    playerFailure_ = base::describeCurrentFailure();
    base::debugLog("player: the media player could not start: " + playerFailure_);
    return nullptr;
  }
  QPointer<PlayerBridge> self(this);
  // Events are installed only after a successful open, once per process.
  player_->setEvents(SharedPlayer::Events{
      [self](std::int64_t ms) {
        if (self) self->sendToApplication("position", engine::ValueMap{{"ms", engine::Value::integer(ms)}});
      },
      [self] {
        if (self) self->sendToApplication("ended", {});
      },
  });
  return player_.get();
}

void PlayerBridge::handle(const engine::MethodCall& call, engine::MethodResult result) {
  try {
    if (call.method == "load") return load(call.arguments, result);
    if (call.method == "play") {
      // Commands that arrive before any load or view find no player and still answer success.
      if (player_) player_->play();
    } else if (call.method == "pause") {
      if (player_) player_->pause();
    } else if (call.method == "seek") {
      if (player_) player_->seek(arguments::seekTarget(call.arguments));
    } else if (call.method == "stop") {
      if (player_) player_->stop();
    } else {
      // The return skips the success below, so an unknown method gets only notImplemented.
      return result.notImplemented();
    }
    result.success();
  } catch (...) {
    // The player refused a command it takes in every state; a fault of the host.
    if (!result.answered()) replies::failure(result, error_code::kHostFailure, std::current_exception());
  }
}

void PlayerBridge::load(const engine::Value& arguments, engine::MethodResult& result) {
  auto request = arguments::playerLoad(arguments);
  if (!request) return replies::badArgs(result, messages::kLoadNeedsArguments);
  if (player() == nullptr) return result.error(error_code::kLoadFailed, playerFailure_);
  // Numbering the load before spawning lets a later load raise the counter; e.g. with loads 1 and
  // 2 in flight, load 1 finishing second sees 1 != 2 and only answers success.
  base::spawn(loadItem(this, request->path, spansOf(request->segments), ++newestLoad_,
                       std::move(result)),
              "player load");
}

QCoro::Task<void> PlayerBridge::loadItem(QPointer<PlayerBridge> self, std::filesystem::path source,
                                         std::vector<Span> spans, std::uint64_t request,
                                         engine::MethodResult result) {
  std::optional<PlayerTimeline> timeline;
  try {
    // Captures source and spans by value, so the background job owns its inputs.
    std::function<std::optional<PlayerTimeline>()> build = [source, spans] {
      return timelineOf(Composition::build(source, spans));
    };
    // A throw while building the composition or timeline answers load_failed, and the player's
    // item is left as it was.
    timeline = co_await timelineLane().onBackground(std::move(build));
  } catch (...) {
    replies::failure(result, error_code::kLoadFailed, std::current_exception());
    co_return;
  }
  // Gone: the result answers for itself. Overtaken: a newer load decides the item, and
  // this one is done as if it had been replaced at once.
  if (!self) co_return;
  if (request != self->newestLoad_) {
    result.success();
    co_return;
  }
  // The shared_ptr lets the copyable callback own the result until the player reports whether the
  // item was taken.
  auto reply = std::make_shared<engine::MethodResult>(std::move(result));
  self->player_->replaceItem(std::move(timeline), [reply](std::optional<std::string> failure) {
    if (failure) {
      reply->error(error_code::kLoadFailed, *failure);
    } else {
      reply->success();
    }
  });
}

void PlayerBridge::sendToApplication(std::string method, engine::Value arguments) {
  // Events expect no answer; one that finds no handler only reaches the log.
  base::spawn(channel_->invokeMethod(method, std::move(arguments)), "player event " + method);
}

}  // namespace host

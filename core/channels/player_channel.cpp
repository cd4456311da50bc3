/*
 * Sends the player's commands as method calls on the player channel and passes the host's
 * "position" and "ended" calls to the callbacks given to setEventHandlers. Each command awaits the
 * host's answer and drops its reply value.
 */
#include "core/channels/player_channel.h"

#include <utility>

#include "base/errors.h"
#include "core/channels/channel_values.h"

namespace core {

using engine::Value;
using engine::ValueMap;

MethodChannelPlayer::MethodChannelPlayer(engine::BinaryMessenger& messenger)
    : channel_(messenger, kPlayerChannelName) {}

QCoro::Task<void> MethodChannelPlayer::send(std::string method, Value arguments) {
  co_await channel_.invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<void> MethodChannelPlayer::load(std::string path, std::vector<RenderSpan> plan,
                                            RenderSources sources) {
  // The spans go under "segments", one map per plan entry built by spanArguments from `plan` and
  // `sources`.
  return send("load", ValueMap{{"path", path}, {"segments", spanArguments(plan, sources)}});
}

QCoro::Task<void> MethodChannelPlayer::play() { return send("play"); }

QCoro::Task<void> MethodChannelPlayer::pause() { return send("pause"); }

QCoro::Task<void> MethodChannelPlayer::seek(std::int64_t ms) {
  return send("seek", ValueMap{{"ms", Value::integer(ms)}});
}

QCoro::Task<void> MethodChannelPlayer::stop() { return send("stop"); }

void MethodChannelPlayer::setEventHandlers(PositionHandler onPosition, EndedHandler onEnded) {
  // The callbacks are moved into the handler, so a later setEventHandlers installs a new handler
  // with its own callbacks rather than changing these.
  events_ = channel_.setMethodCallHandler(engine::MethodChannel::Handler(
      [onPosition = std::move(onPosition), onEnded = std::move(onEnded)](
          const engine::MethodCall& call, engine::MethodResult result) {
        // As a handler of the original runtime answers: its failure becomes the error
        // "error" with the failure's text.
        try {
          // A "position" whose arguments are not a map, or whose "ms" is absent or not an integer,
          // throws before onPosition runs.
          if (call.method == "position") {
            const ValueMap& arguments = channel_values::mapOf(call.arguments);
            const std::int64_t ms = channel_values::intOf(channel_values::field(arguments, "ms"));
            if (onPosition) onPosition(ms);
          } else if (call.method == "ended") {
            if (onEnded) onEnded();
          }
          // Methods other than the two events are also answered with success, and nothing is
          // called.
          result.success();
        } catch (...) {
          // For example, a "position" with {"ms": 1.5} gets the error "error" with the cast text.
          result.error("error", base::describeCurrentFailure());
        }
      }));
}

}  // namespace core

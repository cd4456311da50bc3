// The asynchronous part of a line's handling, apart from the rest so that the fuzz target
// can build the line's decoding without coroutines.
#include <exception>
#include <utility>

#include "base/errors.h"
#include "core/control/control_line.h"

namespace core {

QCoro::Task<std::optional<std::string>> answerControlLine(
    std::string bytes, std::shared_ptr<const ControlHandlers> handlers) {
  ControlLineOutcome outcome = interpretControlLine(bytes, *handlers);
  if (std::holds_alternative<BlankLine>(outcome)) co_return std::nullopt;
  if (auto* reply = std::get_if<ImmediateReply>(&outcome)) co_return std::move(reply->line);

  ControlCall call = std::get<ControlCall>(std::move(outcome));
  std::optional<std::string> failure;
  try {
    base::Json result = co_await (*call.handler)(std::move(call.params));
    co_return successReply(call.id, result);
  } catch (...) {
    failure = base::describeCurrentFailure();
  }
  co_return failureReply(call.id, *failure);
}

}  // namespace core

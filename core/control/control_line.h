#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <qcoro/qcorotask.h>

#include "base/json.h"
#include "core/control/control_handlers.h"

// One request line of the control socket and its reply line. A request is one JSON object
// {"id": any, "method": string, "params": object}; a reply is one compact JSON object with
// the keys "id", "ok" and then "result" (ok) or "error" (not ok), ended by a line feed.
namespace core {

// The method that the protocol answers itself, before the table is consulted.
inline constexpr std::string_view kSchemaMethod = "schema";

// The catalogue of methods that "schema" answers.
const base::Json& controlSchema();

// A line that is empty or all whitespace: it gets no reply.
struct BlankLine {};
// A line answered without a handler: its whole reply line.
struct ImmediateReply {
  std::string line;
};
// A line that calls a handler of the table with its params (an object).
struct ControlCall {
  std::string id;  // the request's "id" as JSON text (requestIdText)
  const ControlHandler* handler = nullptr;  // points into the table given
  base::Json params;
};
using ControlLineOutcome = std::variant<BlankLine, ImmediateReply, ControlCall>;

// Decodes the bytes of one line (without its line feed; ill-formed UTF-8 becomes U+FFFD)
// and settles everything that needs no handler: blank lines, malformed requests, unknown
// methods, "params" of the wrong type and "schema". Never throws.
ControlLineOutcome interpretControlLine(std::string_view bytes, const ControlHandlers& handlers);

// Reply lines with their line feed; `id` is JSON text (requestIdText). Never throw: a
// result that JSON cannot write is answered as that failure.
std::string successReply(std::string_view id, const base::Json& result);
std::string failureReply(std::string_view id, std::string_view error);
// The reply before a connection is dropped for a line longer than it may buffer.
const std::string& tooLargeReply();
// The one line a client gets when the server is full, before its connection is closed.
const std::string& tooManyConnectionsReply();

// The whole handling of one line: its reply line, or nothing for a blank line. A
// handler's failure is answered with its text. Never fails.
QCoro::Task<std::optional<std::string>> answerControlLine(
    std::string bytes, std::shared_ptr<const ControlHandlers> handlers);

}  // namespace core

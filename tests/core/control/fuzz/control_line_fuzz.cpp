// libFuzzer target for the control socket's request lines. Every line must either get no
// reply (blank) or exactly one reply line: a compact JSON object, ended by one line feed,
// whose keys are "id", "ok" and then "result" or "error". A call is answered with its
// params as the result, so the writer sees every value the reader can make.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "base/json.h"
#include "core/control/control_line.h"

namespace {

const core::ControlHandlers& table() {
  static const core::ControlHandlers handlers = [] {
    core::ControlHandlers made;
    // Never called here: a call is answered below with its params.
    made.set("status", [](base::Json) { return QCoro::Task<base::Json>(); });
    return made;
  }();
  return handlers;
}

void requireReplyLine(const std::string& line) {
  if (line.empty() || line.back() != '\n') std::abort();
  if (line.find('\n') != line.size() - 1) std::abort();
  const base::Json reply = base::parseJson(std::string_view(line).substr(0, line.size() - 1));
  if (!reply.is_object() || reply.size() != 3) std::abort();
  auto key = reply.begin();
  if (key.key() != "id" || (++key).key() != "ok" || !key->is_boolean()) std::abort();
  const char* last = key->get<bool>() ? "result" : "error";
  if ((++key).key() != last) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const core::ControlLineOutcome outcome = core::interpretControlLine(bytes, table());
  if (const auto* reply = std::get_if<core::ImmediateReply>(&outcome)) {
    requireReplyLine(reply->line);
  } else if (const auto* call = std::get_if<core::ControlCall>(&outcome)) {
    if (call->handler == nullptr || !call->params.is_object()) std::abort();
    requireReplyLine(core::successReply(call->id, call->params));
  }
  return 0;
}

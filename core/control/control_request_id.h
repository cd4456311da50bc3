#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace core {

// The reply's "id" for an unread or absent one.
inline constexpr std::string_view kNullRequestId = "null";

// The request's "id" as compact JSON text for its reply: a number exactly as `text` wrote it
// (an integer beyond 64 bits stays exact instead of becoming a double), any other value as
// the writer writes it, "null" when there is none or it cannot be written. `request` is
// `text` decoded, an object. Never throws.
std::string requestIdText(std::string_view text, const base::Json& request);

}  // namespace core

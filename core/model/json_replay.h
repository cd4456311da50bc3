#pragma once

#include "base/json.h"

namespace core {

// Gives `value` to `handler` as the parser's events for its text would, so that a handler
// written for text also reads values built in memory. Recursive: for values of the nesting
// that base::parseJson accepts.
void replayJson(const base::Json& value, nlohmann::json_sax<base::Json>& handler);

}  // namespace core

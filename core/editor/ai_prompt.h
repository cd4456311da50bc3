#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "core/model/sidecar.h"
#include "core/model/storyboard.h"

// The conversation of AI assist with the model: the prompt built from a cut's transcript and
// the decoding of the model's reply into a title, a summary and chapters. Pure.
namespace core {

// The failure text of a reply that gives nothing to store (shown behind "Exception: ").
inline constexpr std::string_view kUnusableAiReply =
    "AI reply had no usable title, summary, or chapters — try again.";

// What a usable reply gives.
struct AssistReply {
  std::optional<std::string> title;  // trimmed; only when not empty
  base::Json summary;                // the reply's "summary" as it came, null when absent
  std::vector<Chapter> chapters;     // in the reply's order, each at 0 <= atMs < the cut's length

  bool operator==(const AssistReply&) const = default;
};

// The text sent to the model: the cut's length in whole seconds, then one line per cue,
// "[<output start in seconds, one decimal>s] <text>". `cues` are on the output timeline.
std::string assistPrompt(std::int64_t renderedDurationMs, const std::vector<OutputCue>& cues);

// The reply without the fenced code block that models like to wrap JSON in: the fence's
// first line (with its language name) and everything from the last closing fence on are
// dropped. A reply without a leading fence comes back trimmed.
std::string stripCodeFences(std::string_view reply);

// Decodes a reply (fences stripped first) for a cut of `renderedDurationMs`. Chapters need
// a numeric "atSeconds" and a string "title"; others are skipped, and so are chapters
// outside the cut. Throws base::FormatException when the text is not JSON, base::TypeError
// when it is not an object or "title", "chapters" or a chapter has the wrong type, and
// base::Exception(kUnusableAiReply) when there is no title, no chapter and no string
// summary.
AssistReply parseAssistReply(std::string_view reply, std::int64_t renderedDurationMs);

}  // namespace core

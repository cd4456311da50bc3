/*
 * Builds the transcript prompt for the model and decodes its reply into an AssistReply.
 * assistPrompt turns output-timeline cues into timestamped lines. parseAssistReply strips fences,
 * decodes JSON, and fills title, raw summary and in-range chapters through chaptersOf.
 */
#include "core/editor/ai_prompt.h"

#include <utility>

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/numbers.h"
#include "base/strings.h"

namespace core {

namespace {

constexpr std::string_view kFence = "```";

// The chapters of the reply's "chapters" list that name a numeric time and a title.
std::vector<Chapter> chaptersOf(const base::Json& reply, std::int64_t renderedDurationMs) {
  std::vector<Chapter> chapters;
  const base::Json* list = base::json_fields::optionalArray(reply, "chapters");
  if (list == nullptr) return chapters;
  for (const base::Json& element : *list) {
    // Throws for an element that is not an object, so one bad element fails the whole reply.
    base::json_fields::asObject(element);
    const auto atSeconds = element.find("atSeconds");
    const auto title = element.find("title");
    if (atSeconds == element.end() || !atSeconds->is_number()) continue;
    if (title == element.end() || !title->is_string()) continue;
    // atSeconds 1.5 gives 1500 ms; for a 60000 ms cut, 60.0 gives 60000 and is dropped.
    const std::int64_t atMs = base::roundToInt(atSeconds->get<double>() * 1000);
    // The model is told the length but does not always keep to it.
    if (atMs < 0 || atMs >= renderedDurationMs) continue;
    chapters.push_back(Chapter{atMs, base::trim(title->get<std::string>())});
  }
  return chapters;
}

}  // namespace

std::string assistPrompt(std::int64_t renderedDurationMs, const std::vector<OutputCue>& cues) {
  // The length is rounded to whole seconds, so 59600 ms is announced as 60 seconds.
  std::string prompt = "Transcript of a " +
                       std::to_string(base::roundToInt(renderedDurationMs / 1000.0)) +
                       "-second screen recording (timestamps are seconds from the start):\n\n";
  for (std::size_t i = 0; i < cues.size(); ++i) {
    if (i > 0) prompt += '\n';
    prompt += "[" + base::toStringAsFixed(cues[i].startMs / 1000.0, 1) + "s] " + cues[i].text;
  }
  return prompt;
}

std::string stripCodeFences(std::string_view reply) {
  std::string text = base::trim(reply);
  if (!text.starts_with(kFence)) return text;
  const std::size_t lineEnd = text.find('\n');
  text = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
  // rfind takes the last fence, so fences inside the content survive; with none left, everything
  // after the first line is kept.
  if (const std::size_t closing = text.rfind(kFence); closing != std::string::npos) {
    text.resize(closing);
  }
  return base::trim(text);
}

AssistReply parseAssistReply(std::string_view reply, std::int64_t renderedDurationMs) {
  const base::Json decoded = base::parseJson(stripCodeFences(reply));
  base::json_fields::asObject(decoded);

  AssistReply result;
  if (auto title = base::json_fields::optionalString(decoded, "title")) {
    std::string trimmed = base::trim(*title);
    // A title of only white space counts as absent, here and in the usability test.
    if (!trimmed.empty()) result.title = std::move(trimmed);
  }
  result.chapters = chaptersOf(decoded, renderedDurationMs);
  if (const auto summary = decoded.find("summary"); summary != decoded.end()) {
    result.summary = *summary;
  }
  // A reply whose only content is a non-string summary, such as a list, still fails here.
  if (!result.title && result.chapters.empty() && !result.summary.is_string()) {
    throw base::Exception(std::string(kUnusableAiReply));
  }
  return result;
}

}  // namespace core

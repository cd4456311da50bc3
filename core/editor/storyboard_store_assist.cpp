// AI assist: the cut's transcript goes to the model, and the title, summary and chapters it
// answers are stored in the take.
#include <utility>

#include "core/editor/ai_prompt.h"
#include "core/editor/storyboard_store.h"

namespace core {

namespace {

constexpr const char* kAiSummaryKey = "aiSummary";
// Who wrote the summary: the model, reached with the user's own key.
constexpr const char* kAiProvider = "byo-claude";

}  // namespace

QCoro::Task<void> StoryboardStore::aiAssist(std::optional<services::AiClient> client) {
  auto self = shared_from_this();
  if (!client) {
    error_ = UserMessage(UserMessageCode::aiKeyMissing);
    notifyListeners();
    co_return;
  }
  if (sidecar().cues.empty()) {
    error_ = UserMessage(UserMessageCode::transcribeFirst);
    notifyListeners();
    co_return;
  }
  aiBusy_ = true;
  error_.reset();
  notifyListeners();
  try {
    std::string prompt = assistPrompt(totalMs(), storyboard().outputCues());
    const std::string reply = co_await client->ask(std::move(prompt));
    // The cut may have changed while the model thought: the chapters must fit it as it is.
    AssistReply result = parseAssistReply(reply, totalMs());
    Sidecar& take = *sidecar_;
    if (result.title) take.aiTitle = std::move(result.title);
    take.extra[kAiSummaryKey] = {{"summary", std::move(result.summary)},
                                 {"provider", kAiProvider},
                                 {"generatedAt", nowStamp()}};
    if (!result.chapters.empty()) take.chapters = std::move(result.chapters);
    save();
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
  }
  aiBusy_ = false;
  notifyListeners();
}

}  // namespace core

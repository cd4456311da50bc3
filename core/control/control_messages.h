#pragma once

#include <string>
#include <string_view>

// The refusals of the control methods, word for word. Each is the message of the state
// error that refuses the request (answered as "Bad state: " and the message).
namespace core::control_messages {

inline std::string needIdle(std::string_view phase) {
  return "recorder is " + std::string(phase) + ", need idle";
}
inline std::string notRecording(std::string_view phase) {
  return "not recording (phase: " + std::string(phase) + ")";
}
// `kind` and `title` as given ("null" for absent), the title already lower-cased.
inline std::string noSourceMatches(std::string_view kind, std::string_view title) {
  return "no source matches kind=" + std::string(kind) + " title=" + std::string(title) +
         " \u2014 try sources.list";
}
inline std::string regionNeedsInt(std::string_view key) {
  return "region needs int " + std::string(key);
}
inline constexpr std::string_view kNoDisplayForRegion = "no display for region";
// `reason` is the recorder's message, when it kept one.
inline std::string failedToStart(std::string_view phase, std::string_view reason) {
  std::string text = "failed to start (phase: " + std::string(phase) + ")";
  if (!reason.empty()) text += ": " + std::string(reason);
  return text;
}

inline constexpr std::string_view kTakeRequired = "params.take must be a media or sidecar path";
inline std::string noSidecarAt(std::string_view sidecarPath) {
  return "no sidecar at " + std::string(sidecarPath);
}
// `word` names the operation ("export", "share export", "preview", "transcribe", "assist").
inline std::string operationFailed(std::string_view word, std::string_view storeMessage) {
  return std::string(word) + " failed: " + std::string(storeMessage);
}
// The program never reads that variable; the text tells the caller where its key belongs.
inline constexpr std::string_view kKeyRequired = "params.key required (set BREVANTA_AI_KEY)";
// The store's message when a failed operation left none.
inline constexpr std::string_view kUnknownError = "unknown error";

}  // namespace core::control_messages

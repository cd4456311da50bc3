#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// The host's own failure: one readable message, which error replies carry as their text.
namespace host {

class CaptureError : public std::runtime_error {
 public:
  // A failure whose reply code is the failing method's own ("start_failed", ...).
  explicit CaptureError(const std::string& message) : std::runtime_error(message) {}
  // A failure that answers with a code of its own ("speech_denied", ...), for methods
  // whose checks have more than one outcome.
  CaptureError(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}

  const std::optional<std::string>& code() const { return code_; }

 private:
  std::optional<std::string> code_;
};

// The snake_case codes of the capture channel's error replies.
namespace error_code {
inline constexpr const char* kBadArgs = "bad_args";
inline constexpr const char* kUnavailable = "unavailable";
inline constexpr const char* kCameraDenied = "camera_denied";
inline constexpr const char* kCameraFailed = "camera_failed";
inline constexpr const char* kListFailed = "list_failed";
inline constexpr const char* kStartFailed = "start_failed";
inline constexpr const char* kNotRecording = "not_recording";
inline constexpr const char* kStopFailed = "stop_failed";
// A stop whose parts are kept because the disk has no room to join them.
inline constexpr const char* kPartsKept = "parts_kept";
inline constexpr const char* kPauseFailed = "pause_failed";
inline constexpr const char* kResumeFailed = "resume_failed";
inline constexpr const char* kCleanDesktopFailed = "clean_desktop_failed";
inline constexpr const char* kSpeechDenied = "speech_denied";
inline constexpr const char* kSpeechUnavailable = "speech_unavailable";
inline constexpr const char* kTranscribeFailed = "transcribe_failed";
inline constexpr const char* kThumbFailed = "thumb_failed";
inline constexpr const char* kExportFailed = "export_failed";
inline constexpr const char* kPeaksFailed = "peaks_failed";
inline constexpr const char* kRecoverFailed = "recover_failed";
inline constexpr const char* kLoadFailed = "load_failed";  // the player channel's "load"
// Why a recording ended on its own, in the "recordingFailed" call to the application: the
// recorded window went away, or a part could not be written.
inline constexpr const char* kWindowClosed = "window_closed";
inline constexpr const char* kWriteFailed = "write_failed";
// A method whose work failed in a way its row has no code for (a fault of the host).
inline constexpr const char* kHostFailure = "host_failure";
}  // namespace error_code

}  // namespace host

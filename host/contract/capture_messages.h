#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Every fixed text of the host program, in one place: error messages of the capture
// channel, texts of the host's own windows and menus. Texts written for another platform
// name "this computer" where the platform's name would stand.
namespace host::messages {

// Argument checks of the capture channel ("bad_args").
inline constexpr std::string_view kCameraOverlayNeedsOn = "cameraOverlay needs on:";
inline constexpr std::string_view kStartNeedsArguments = "start needs kind/id/mic/systemAudio/path";
inline constexpr std::string_view kSetWindowNeedsArguments = "setWindow needs w/h/minW/minH";
inline constexpr std::string_view kTranscribeNeedsPath = "transcribe needs path";
inline constexpr std::string_view kSourceThumbnailNeedsArguments = "sourceThumbnail needs kind/id";
inline constexpr std::string_view kThumbnailNeedsArguments = "thumbnail needs path/atMs";
inline constexpr std::string_view kExportNeedsArguments = "export needs path/outPath/segments";
inline constexpr std::string_view kAudioPeaksNeedsArguments = "audioPeaks needs path/buckets";
inline constexpr std::string_view kRecoverPartsNeedsFolder = "recoverParts needs folder";
// The player channel's "load".
inline constexpr std::string_view kLoadNeedsArguments = "load needs path/segments";

// Permissions, camera bubble and speech.
inline constexpr std::string_view kCameraPermissionNotGranted = "Camera permission not granted.";
inline constexpr std::string_view kNoCameraFound = "No camera found on this computer.";
inline constexpr std::string_view kSpeechPermissionNotGranted =
    "Speech recognition permission not granted.";
inline constexpr std::string_view kSpeechUnavailable =
    "Speech recognition is not available on this computer.";

// Recorder.
inline constexpr std::string_view kRecordingAlreadyRunning = "A recording is already running.";
inline constexpr std::string_view kNoRecordingRunning = "No recording is running.";
inline constexpr std::string_view kNothingToPause = "Nothing to pause.";
inline constexpr std::string_view kNotRecording = "Not recording.";
inline constexpr std::string_view kRecordedWindowClosed =
    "The recorded window closed, so the take ended there.";
inline constexpr std::string_view kRecordingFileNotWritten = "Recording file was not written.";
inline constexpr std::string_view kPartsKeptForLackOfRoom =
    "No room on the disk for the take; the recording's parts are kept until there is.";

// Capture sources and thumbnails.
inline constexpr std::string_view kDisplayNoLongerAvailable = "Display no longer available.";
inline constexpr std::string_view kWindowNoLongerAvailable =
    "Window no longer available — was it closed?";
inline constexpr std::string_view kRegionOffScreen = "No part of the region lies on a screen.";
inline constexpr std::string_view kCouldNotEncodeThumbnail = "Could not encode thumbnail.";
inline constexpr std::string_view kDisplayHasNoScreen = "The X display has no screen.";
inline std::string lostConnectionToDisplay(int xcbErrorCode) {
  return "Lost the connection to the X display (error " + std::to_string(xcbErrorCode) + ").";
}
inline std::string cannotConnectToDisplay(int xcbErrorCode) {
  return "Cannot connect to the X display (error " + std::to_string(xcbErrorCode) + ").";
}
inline constexpr std::string_view kUnsupportedScreenFormat =
    "The screen's pixel format cannot be captured.";
inline std::string screenGrabFailed(int xErrorCode) {
  return "Could not read the screen (X error " + std::to_string(xErrorCode) + ").";
}
inline std::string noVideoTrack(const std::string& path) {
  return "No video track in '" + path + "'.";
}
inline std::string noFrameAt(const std::string& path, long long atMs) {
  return "No frame at " + std::to_string(atMs) + " ms in '" + path + "'.";
}

// Transcription.
inline constexpr std::string_view kSpeechRecognitionFailed = "The speech recogniser failed.";
inline constexpr std::string_view kTranscriptionCancelled = "The transcription was cancelled.";
inline std::string noAudioTrack(const std::string& path) {
  return "No audio track in '" + path + "'.";
}

// Media files from outside.
inline constexpr std::string_view kNotARegularFile = "not a regular file";
// The system would take the name only up to the NUL, which names another file.
inline constexpr std::string_view kNameHoldsNul = "the name holds a NUL character";
inline std::string noAnswerWithin(std::chrono::milliseconds deadline) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline).count();
  return "the file did not answer within " + std::to_string(seconds) + " s";
}

// Export and joining of recording parts.
// An export under way when the program ends; its temporary file is removed.
inline constexpr std::string_view kExportStopped = "The export was stopped: the program is ending.";
inline constexpr std::string_view kExportSessionUnavailable = "Export session unavailable.";
inline constexpr std::string_view kExportFailed = "Export failed.";
inline constexpr std::string_view kConcatFailed = "Concat failed.";
// A span whose end lies before its start, in the file it names.
inline std::string reversedRange(const std::string& path, long long inMs, long long outMs) {
  return "Cannot insert the range " + std::to_string(inMs) + " ms to " + std::to_string(outMs) +
         " ms of '" + path + "': it ends before it starts.";
}

// Clean desktop.
inline constexpr std::string_view kBackdropRenderFailed = "backdrop render failed";

// Menu of the tray icon.
inline constexpr std::string_view kStatusItemName = "Brevanta";
inline constexpr std::string_view kStatusItemRecord = "Record";
inline constexpr std::string_view kStatusItemStopRecording = "Stop Recording";
inline constexpr std::string_view kStatusItemShow = "Show Brevanta";
// The global key of the tray's first entry, named as the desktop names keys.
inline constexpr std::string_view kStatusItemToggleKeys = "Super+Alt+R";

// Size menu of the camera bubble.
inline constexpr std::string_view kBubbleSizeSmall = "Small";
inline constexpr std::string_view kBubbleSizeMedium = "Medium";
inline constexpr std::string_view kBubbleSizeLarge = "Large";

// Hint of the annotation overlay (middle dots between the entries).
inline constexpr std::string_view kAnnotateHint = "P pen · A arrow · C clear · Esc done";

// A capture method whose service this host was built or started without.
inline std::string serviceUnavailable(std::string_view method) {
  return "\"" + std::string(method) + "\" is not available in this host.";
}

}  // namespace host::messages

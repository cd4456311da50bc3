#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "engine/value.h"
#include "host/contract/point_rect.h"

// The work behind the capture channel's methods, one interface per concern. The capture
// bridge checks every call's arguments and hands the services typed values; the services
// do the work and fail by throwing (a CaptureError, whose text the reply carries, or any
// other exception, whose description it carries). A service the host was built without is
// an empty slot of CaptureServices: its methods answer the error "unavailable".
//
// Thread rule: everything here is called on the main thread, and every task resumes its
// awaiting caller on the main thread, except where an interface says otherwise.
namespace host {

// A rectangle of a display in points, measured from the display's top-left corner.
using RegionRect = PointRect;

// Privacy permissions: screen capture, microphone, camera.
class PermissionService {
 public:
  virtual ~PermissionService() = default;
  // The state at this moment; never prompts, never throws.
  virtual bool screenCaptureAllowed() = 0;
  virtual bool microphoneAuthorized() = 0;
  virtual bool cameraAuthorized() = 0;
  // Each completes with whether the permission is granted after the request; a request
  // with nothing to wait for completes before its first suspension, so the reply is sent
  // at once.
  virtual QCoro::Task<bool> requestScreenPermission() = 0;
  virtual QCoro::Task<bool> requestMicPermission() = 0;
  virtual QCoro::Task<bool> requestCameraPermission() = 0;
  // Opens the system settings where screen capture is granted; does not wait.
  virtual void openScreenRecordingSettings() = 0;
};

// One recordable display or window ("kind" is "display" or "window").
struct SourceEntry {
  std::string kind;
  std::int64_t id = 0;
  std::string label;
};

// One microphone.
struct AudioInput {
  std::string id;
  std::string label;
};

struct SourceThumbnailRequest {
  std::string kind;
  std::int64_t id = 0;
  std::int64_t maxWidth = 360;  // pixels
  std::optional<RegionRect> region;
};

// Capture sources, microphones and live snapshots of a source.
class SourceService {
 public:
  virtual ~SourceService() = default;
  // Never throws; empty when there is no microphone.
  virtual std::vector<AudioInput> audioInputs() = 0;
  // Displays first, then windows. Failures answer "list_failed".
  virtual QCoro::Task<std::vector<SourceEntry>> listSources() = 0;
  // PNG bytes. Failures answer "thumb_failed".
  virtual QCoro::Task<engine::ByteBuffer> sourceThumbnail(SourceThumbnailRequest request) = 0;
};

struct FileThumbnailRequest {
  std::string path;
  std::int64_t atMs = 0;
  std::int64_t maxWidth = 480;  // pixels; the height follows the aspect ratio
};

// A frame of a recorded file. Runs on a background thread, possibly several calls at once;
// touches no main-thread state. PNG bytes; failures answer "thumb_failed".
class FileThumbnailService {
 public:
  virtual ~FileThumbnailService() = default;
  virtual engine::ByteBuffer thumbnail(const FileThumbnailRequest& request) = 0;
};

// One span of a cut: `src` is the span's own file, absent for the take itself.
struct ExportSpan {
  std::optional<std::string> src;
  std::int64_t inMs = 0;
  std::int64_t outMs = 0;
  bool operator==(const ExportSpan&) const = default;
};

struct ExportRequest {
  std::string path;     // the take
  std::string outPath;  // the file to write
  std::vector<ExportSpan> segments;
  // The look map as the application sent it ({"ground", "paddingPx", "cornerRadiusPx"}),
  // when it sent a map; the exporter's look parser reads it.
  std::optional<engine::ValueMap> look;
};

// Renders a cut with its look. Runs on a background thread, possibly several calls at
// once; touches no main-thread state. Returns the path of the written file; failures
// answer "export_failed".
class ExportService {
 public:
  virtual ~ExportService() = default;
  virtual std::string exportCut(const ExportRequest& request) = 0;
};

struct AudioPeaksRequest {
  std::string path;
  std::int64_t buckets = 1;  // at least 1
};

// Loudness per bucket of a file's first audio track. Runs on a background thread,
// possibly several calls at once; touches no main-thread state. Failures answer
// "peaks_failed".
class AudioPeaksService {
 public:
  virtual ~AudioPeaksService() = default;
  virtual std::vector<double> audioPeaks(const AudioPeaksRequest& request) = 0;
};

struct StartRequest {
  std::string kind;  // "display", "window" or "region"
  std::int64_t id = 0;
  bool mic = false;
  bool systemAudio = false;
  std::string path;  // the take file
  std::optional<std::string> micDevice;
  std::int64_t maxEdge = 1920;  // pixels
  std::int64_t fps = 30;
  std::optional<RegionRect> region;
};

struct RecordingResult {
  std::string path;
  std::int64_t durationMs = 0;
  std::int64_t width = 0;  // pixels
  std::int64_t height = 0;
};

// A take made from the part files of a recording that never stopped, and the length of
// each part joined into it, in order, in milliseconds.
struct RecoveredTake {
  RecordingResult take;
  std::vector<std::int64_t> partDurationsMs;
};

// Why a recording ended on its own, before any stop.
struct RecordingEnd {
  std::string code;     // error_code::kWindowClosed or error_code::kWriteFailed
  std::string message;  // readable
  bool operator==(const RecordingEnd&) const = default;
};

// One recording, from a successful start until its stop has ended. The bridge holds it
// while it records and lets go when a stop begins; each pending task holds it too.
class Recording {
 public:
  virtual ~Recording() = default;
  // Ends the current part: it takes nothing captured after this call, and is completed in
  // the background. The recording counts as paused afterwards, also when this fails.
  // Failures answer "pause_failed".
  virtual QCoro::Task<void> pause() = 0;
  // Opens the next part and captures into it, without waiting; does nothing while not
  // paused. Failures (a part that cannot be created, an earlier write failure) answer
  // "resume_failed" and leave the recording paused.
  virtual void resume() = 0;
  // Ends the capture and settles the take at the start's path. Failures answer
  // "stop_failed".
  virtual QCoro::Task<RecordingResult> stop() = 0;
  // `handler` is called once, on the main thread, when the recording ends on its own: the
  // recorded window went away, or a part cannot be written (a full disk). Capture has then
  // ended, what reached the disk stays as a playable part, resume fails with the end's
  // message and stop settles what was written. It is called at once when that has already
  // happened.
  virtual void setEndHandler(std::function<void(const RecordingEnd&)> handler) = 0;
  // `handler` is called once, on the main thread, when the microphone the recording asked
  // for is gone: unplugged mid-take, or missing at the start (the system's default input
  // was then only the monitor of an output). The recording goes on without it. It is
  // called at once when that has already happened.
  virtual void setMicrophoneLostHandler(std::function<void()> handler) = 0;
};

// Starts recordings. The bridge never asks for a second start while a recording exists or
// one is still starting.
class RecordingService {
 public:
  virtual ~RecordingService() = default;
  // Completes once capture runs, with the recording (never null). Failures answer
  // "start_failed".
  virtual QCoro::Task<std::shared_ptr<Recording>> start(StartRequest request) = 0;
  // Whether a recording with system sound may start soon: while it may, what the computer
  // plays is listened to (and its last moments kept in memory only), so that a recording
  // hears it from its first moment. Never fails.
  virtual void setSystemAudioStandby(bool on) = 0;
  // Turns the part files that recordings which never stopped left directly in `folder`
  // into takes, off the main thread, never touching the parts of a recording that is
  // still going. Failures answer "recover_failed".
  virtual QCoro::Task<std::vector<RecoveredTake>> recoverParts(std::string folder) = 0;
};

struct WordTiming {
  std::string text;
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
};

// Told how far a transcription has come, in whole percent (0 to 100).
using TranscriptionProgress = std::function<void(int percent)>;

// On-device speech recognition.
class SpeechService {
 public:
  virtual ~SpeechService() = default;
  virtual QCoro::Task<bool> requestSpeechPermission() = 0;
  // The recognised words of the file at `path`. A missing permission or recogniser throws
  // a CaptureError with the code "speech_denied" or "speech_unavailable" before the first
  // suspension, so that reply is sent at once; other failures answer "transcribe_failed".
  // While the words are recognised, `onProgress` is told how far that has come, rising, a
  // few times a second at most, and never once the task has completed.
  virtual QCoro::Task<std::vector<WordTiming>> transcribe(std::string path,
                                                          TranscriptionProgress onProgress) = 0;
};

// The plain backdrop that hides wallpaper and desktop icons while recording.
class CleanDesktopService {
 public:
  virtual ~CleanDesktopService() = default;
  // Blocks until done. Failures answer "clean_desktop_failed".
  virtual void engage() = 0;
  // Never fails.
  virtual void restore() = 0;
  // Restores a clean desktop that an earlier run left engaged; never fails.
  virtual void restoreIfMarked() = 0;
};

// The floating camera window. Kept once made; hidden, not destroyed, when switched off.
class CameraBubble {
 public:
  virtual ~CameraBubble() = default;
  // Failures answer "camera_failed"; the bridge then drops this bubble.
  virtual void show() = 0;
  virtual void hide() = 0;
};

// The full-screen drawing overlay. Made with the action the user's Escape runs (after the
// overlay has taken its window off the screen); the bridge destroys the overlay only
// after that action has returned.
class AnnotateOverlay {
 public:
  virtual ~AnnotateOverlay() = default;
  // Builds the window when there is none, then makes it key and brings it to the front.
  virtual void present() = 0;
  // Takes the window off the screen and drops it.
  virtual void close() = 0;
};

// A rectangle the user dragged, in points of the display, y from the display's top.
struct PickedRegion {
  std::int64_t displayId = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
};

// The full-screen region picker. Kept once made.
class RegionPicker {
 public:
  virtual ~RegionPicker() = default;
  // Calls `completion` exactly once, on the main thread, when the pick ends: with the
  // region, or with nothing when cancelled, too small, or when a pick is already under
  // way (that one goes on with its own completion).
  virtual void pick(std::function<void(std::optional<PickedRegion>)> completion) = 0;
};

// What the three global hot keys do; each action runs on the main thread.
struct HotkeyActions {
  std::function<void()> toggle;
  std::function<void()> pause;
  std::function<void()> scrap;
};

// The grabbed global hot keys; destroying the object releases the grabs.
class GlobalHotkeys {
 public:
  virtual ~GlobalHotkeys() = default;
};

// What the tray item's two menu entries do.
struct StatusItemActions {
  std::function<void()> toggle;
  std::function<void()> show;
};

// The tray item with its menu; nothing is shown where the desktop has no tray.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  virtual void setRecording(bool recording) = 0;
};

// The program's own life, for "relaunch".
class ApplicationControl {
 public:
  virtual ~ApplicationControl() = default;
  // Starts this program anew (it takes over once this process has ended); false when it
  // could not be started.
  virtual bool startSuccessor() = 0;
  // Asks the application to quit.
  virtual void terminate() = 0;
};

// Everything the capture bridge serves its methods with. The program fills it
// (host/app/system_services.h), tests with fakes; every slot may be empty.
struct CaptureServices {
  std::unique_ptr<PermissionService> permissions;
  std::unique_ptr<SourceService> sources;
  std::unique_ptr<RecordingService> recording;
  std::unique_ptr<SpeechService> speech;
  std::unique_ptr<CleanDesktopService> cleanDesktop;
  // Shared with the background jobs that use them, which may outlive the bridge.
  std::shared_ptr<FileThumbnailService> fileThumbnails;
  std::shared_ptr<ExportService> exporter;
  std::shared_ptr<AudioPeaksService> audioPeaks;
  // Factories of the objects the bridge makes when it first needs them.
  std::function<std::unique_ptr<CameraBubble>()> makeCameraBubble;
  std::function<std::unique_ptr<AnnotateOverlay>(std::function<void()> onDismiss)>
      makeAnnotateOverlay;
  std::function<std::unique_ptr<RegionPicker>()> makeRegionPicker;
  std::function<std::unique_ptr<GlobalHotkeys>(HotkeyActions actions)> makeHotkeys;
  std::function<std::unique_ptr<StatusItem>(StatusItemActions actions)> makeStatusItem;
  std::unique_ptr<ApplicationControl> application;
};

}  // namespace host

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/channels/transcription_watchers.h"
#include "core/model/storyboard.h"
#include "core/model/word_timing.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/value.h"

// The application side of the capture channel: every capture service of the host
// (permissions, sources, recording, overlays, clean desktop, window size, thumbnails,
// transcription, export, audio peaks), and the host's calls back (hot keys, the closing of
// the annotation overlay, a recording that could not be written, how far a transcription
// has come). Main thread only.
namespace core {

inline constexpr const char* kCaptureChannelName = "brevanta/capture";
// The widths of thumbnails, in pixels: of a take's frame when the caller gives none, and of
// a capture source.
inline constexpr std::int64_t kThumbnailWidth = 480;
inline constexpr std::int64_t kSourceThumbnailWidth = 360;

// A region's rectangle in points, origin at the top-left corner of its display.
struct RegionRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;
  bool operator==(const RegionRect&) const = default;
};

// One thing that can be recorded.
struct CaptureSource {
  std::string kind;  // "display", "window" or "region"
  std::int64_t id = 0;  // display id, window id, or for a region the display that holds it
  std::string label;
  std::optional<RegionRect> rect;  // regions only

  // A region of a display, labelled "Region <w>×<h>".
  static CaptureSource region(std::int64_t displayId, RegionRect rect);

  // The rectangle as call arguments: {"rx", "ry", "rw", "rh"} for a region, else empty.
  engine::ValueMap rectArgs() const;

  bool operator==(const CaptureSource&) const = default;
};

// A stopped recording: the written media file, its length and its pixel size.
struct RecordingResult {
  std::string path;
  std::int64_t durationMs = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const RecordingResult&) const = default;
};

// A take the host made from the part files of a recording that never stopped, and the
// length of each part in it, in order.
struct RecoveredTake {
  RecordingResult take;
  std::vector<std::int64_t> partDurationsMs;
  bool operator==(const RecoveredTake&) const = default;
};

// The code of the host's error reply to a stop that kept the recording's parts because the
// disk had no room to join them; a later recoverParts joins them.
inline constexpr std::string_view kPartsKeptErrorCode = "parts_kept";

// Why the host ended a running recording on its own ("recordingFailed"): the recorded window
// went away, or a part could not be written (a report without a code counts as that).
inline constexpr std::string_view kWindowClosedCode = "window_closed";
inline constexpr std::string_view kWriteFailedCode = "write_failed";

// The host's report of the screen-capture, microphone and camera permissions.
struct PermissionState {
  bool screen = false;
  bool mic = false;
  bool camera = false;
  bool operator==(const PermissionState&) const = default;
};

// One microphone.
struct AudioInput {
  std::string id;
  std::string label;
  bool operator==(const AudioInput&) const = default;
};

// Per span of a render plan, the path of the span's own media, or nothing for the take's.
using RenderSources = std::vector<std::optional<std::string>>;

// The spans of a cut as the host's "export" and "load" take them: one map per plan entry,
// {"inMs", "outMs"} plus "src" when the entry's source is a path. `sources` is as long as
// `plan` (a shorter list counts as the take's own media for the rest).
engine::ValueList spanArguments(const std::vector<RenderSpan>& plan,
                                const RenderSources& sources);

// Failures of every operation: engine::PlatformException for the host's error reply,
// engine::MissingPluginException for its not-implemented answer, base::TypeError for a
// null reply where a value is required or a reply value of the wrong type. Nothing is
// partly returned. Times are milliseconds, sizes pixels or points.
class CaptureChannel {
 public:
  virtual ~CaptureChannel() = default;

  virtual QCoro::Task<PermissionState> permissions() = 0;
  virtual QCoro::Task<bool> requestScreenPermission() = 0;
  virtual QCoro::Task<bool> requestMicPermission() = 0;
  virtual QCoro::Task<bool> requestCameraPermission() = 0;
  virtual QCoro::Task<bool> requestSpeechPermission() = 0;
  virtual QCoro::Task<void> openScreenRecordingSettings() = 0;
  virtual QCoro::Task<void> relaunch() = 0;
  // In the host's order; the sources have no rectangle.
  virtual QCoro::Task<std::vector<CaptureSource>> listSources() = 0;
  // A null reply gives an empty list. Fails like any call, so that a picker can keep what it
  // last listed rather than empty it.
  virtual QCoro::Task<std::vector<AudioInput>> audioInputs() = 0;
  // `micDevice` is the chosen microphone's unique id, or nothing for the system default.
  virtual QCoro::Task<void> start(CaptureSource source, std::string path, bool mic,
                                  bool systemAudio, std::int64_t fps, std::int64_t maxEdge,
                                  std::optional<std::string> micDevice) = 0;
  virtual QCoro::Task<RecordingResult> stop() = 0;
  virtual QCoro::Task<void> pause() = 0;
  virtual QCoro::Task<void> resume() = 0;
  // Turns the part files that recordings which never stopped left in `folder` into takes;
  // gives those made.
  virtual QCoro::Task<std::vector<RecoveredTake>> recoverParts(std::string folder) = 0;
  // Whether a recording with system sound may start soon, so that the host listens to what
  // the computer plays ahead of it.
  virtual QCoro::Task<void> setSystemAudioStandby(bool on) = 0;
  virtual QCoro::Task<void> setWindow(std::int64_t w, std::int64_t h, std::int64_t minW,
                                      std::int64_t minH) = 0;
  virtual QCoro::Task<void> setCameraOverlay(bool on) = 0;
  virtual QCoro::Task<void> setAnnotate(bool on) = 0;
  virtual QCoro::Task<void> setCleanDesktop(bool on) = 0;
  // Nothing when the user cancelled.
  virtual QCoro::Task<std::optional<CaptureSource>> selectRegion() = 0;
  // PNG bytes, at most 360 pixels wide.
  virtual QCoro::Task<engine::ByteBuffer> sourceThumbnail(CaptureSource source) = 0;
  // PNG bytes of the frame of `path` at `atMs`, at most `maxWidth` pixels wide.
  virtual QCoro::Task<engine::ByteBuffer> thumbnail(std::string path, std::int64_t atMs,
                                                    std::int64_t maxWidth = kThumbnailWidth) = 0;
  // The recognised words of `path`, in the host's order. Until they are in, `onProgress`
  // (when not empty) is told each report of how far the host has come with that take.
  virtual QCoro::Task<std::vector<WordTiming>> transcribeWords(
      std::string path, TranscriptionProgress onProgress = {}) = 0;
  // Renders the cut of `path` to `outPath`; `look` is the look map, or nothing for none.
  // Gives the path of the written file.
  virtual QCoro::Task<std::string> exportCut(std::string path, std::vector<RenderSpan> plan,
                                             std::string outPath,
                                             std::optional<engine::ValueMap> look,
                                             RenderSources sources) = 0;
  virtual QCoro::Task<std::vector<double>> audioPeaks(std::string path,
                                                      std::int64_t buckets) = 0;

  // Installs the one handler of the host's calls ("hotkeyToggle", "hotkeyPause",
  // "hotkeyScrap", "annotateDismissed", "recordingFailed", "microphoneLost",
  // "transcriptionProgress") when
  // it is not yet installed, and sets the hot keys' callbacks, replacing earlier ones. Each
  // call starts its callback and is answered at once; the callback's own work is not
  // awaited. A transcription installs the handler too, so that its reports are heard.
  virtual void setHotkeyHandlers(std::function<void()> onToggle, std::function<void()> onPause,
                                 std::function<void()> onScrap) = 0;
  // Called for "annotateDismissed"; read when the call arrives, so it may be set before or
  // after setHotkeyHandlers. Empty for none.
  virtual void setOnAnnotateDismissed(std::function<void()> callback) = 0;
  // Called for "recordingFailed" with its code (kWindowClosedCode or kWriteFailedCode) and
  // its message: the host ended the running recording on its own, which captures nothing
  // more; its stop saves what was written. Read like setOnAnnotateDismissed's callback.
  virtual void setOnRecordingFailed(
      std::function<void(std::string code, std::string message)> callback) = 0;
  // Called for "microphoneLost": the running recording goes on without the microphone it
  // asked for, which is gone. Read like setOnAnnotateDismissed's callback.
  virtual void setOnMicrophoneLost(std::function<void()> callback) = 0;
};

// The client over the method channel "brevanta/capture" of the application's messenger,
// which must outlive it. Destroying the client removes the handler it installed.
class MethodChannelCapture final : public CaptureChannel {
 public:
  explicit MethodChannelCapture(engine::BinaryMessenger& messenger);
  MethodChannelCapture(const MethodChannelCapture&) = delete;
  MethodChannelCapture& operator=(const MethodChannelCapture&) = delete;

  QCoro::Task<PermissionState> permissions() override;
  QCoro::Task<bool> requestScreenPermission() override;
  QCoro::Task<bool> requestMicPermission() override;
  QCoro::Task<bool> requestCameraPermission() override;
  QCoro::Task<bool> requestSpeechPermission() override;
  QCoro::Task<void> openScreenRecordingSettings() override;
  QCoro::Task<void> relaunch() override;
  QCoro::Task<std::vector<CaptureSource>> listSources() override;
  QCoro::Task<std::vector<AudioInput>> audioInputs() override;
  QCoro::Task<void> start(CaptureSource source, std::string path, bool mic, bool systemAudio,
                          std::int64_t fps, std::int64_t maxEdge,
                          std::optional<std::string> micDevice) override;
  QCoro::Task<RecordingResult> stop() override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> resume() override;
  QCoro::Task<std::vector<RecoveredTake>> recoverParts(std::string folder) override;
  QCoro::Task<void> setSystemAudioStandby(bool on) override;
  QCoro::Task<void> setWindow(std::int64_t w, std::int64_t h, std::int64_t minW,
                              std::int64_t minH) override;
  QCoro::Task<void> setCameraOverlay(bool on) override;
  QCoro::Task<void> setAnnotate(bool on) override;
  QCoro::Task<void> setCleanDesktop(bool on) override;
  QCoro::Task<std::optional<CaptureSource>> selectRegion() override;
  QCoro::Task<engine::ByteBuffer> sourceThumbnail(CaptureSource source) override;
  QCoro::Task<engine::ByteBuffer> thumbnail(std::string path, std::int64_t atMs,
                                            std::int64_t maxWidth = kThumbnailWidth) override;
  QCoro::Task<std::vector<WordTiming>> transcribeWords(
      std::string path, TranscriptionProgress onProgress = {}) override;
  QCoro::Task<std::string> exportCut(std::string path, std::vector<RenderSpan> plan,
                                     std::string outPath, std::optional<engine::ValueMap> look,
                                     RenderSources sources) override;
  QCoro::Task<std::vector<double>> audioPeaks(std::string path, std::int64_t buckets) override;

  void setHotkeyHandlers(std::function<void()> onToggle, std::function<void()> onPause,
                         std::function<void()> onScrap) override;
  void setOnAnnotateDismissed(std::function<void()> callback) override;
  void setOnRecordingFailed(
      std::function<void(std::string code, std::string message)> callback) override;
  void setOnMicrophoneLost(std::function<void()> callback) override;

 private:
  // Sends a call whose reply value is not used.
  QCoro::Task<void> send(std::string method, engine::Value arguments = {});
  void listenToHost();
  void handleHostCall(const engine::MethodCall& call);

  engine::MethodChannel channel_;
  engine::Registration hostCalls_;
  bool listening_ = false;
  // Read by the installed handler when the host's calls arrive.
  std::function<void()> onToggle_;
  std::function<void()> onPause_;
  std::function<void()> onScrap_;
  std::function<void()> onAnnotateDismissed_;
  std::function<void(std::string, std::string)> onRecordingFailed_;
  std::function<void()> onMicrophoneLost_;
  TranscriptionWatchers transcriptions_;
};

}  // namespace core

#pragma once

#include <memory>
#include <span>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "host/contract/capture_services.h"
#include "host/contract/window_control.h"

namespace host {

// The host's end of the channel "brevanta/capture": dispatches the application's calls to
// the services, answers each on the main thread, holds the running recording and the
// overlays, and sends the host's own calls to the application. Main thread only; lives as
// long as the main window.
class CaptureBridge : public QObject {
 public:
  inline static const std::string kChannelName = "brevanta/capture";

  // In this order: restores a clean desktop that an earlier run left engaged, installs the
  // method handler, the global hot keys and the tray item. `window` may be null;
  // `window` and `messenger` must outlive the bridge.
  CaptureBridge(engine::BinaryMessenger& messenger, WindowControl* window,
                CaptureServices services);
  ~CaptureBridge() override;

  // Calls to the application; the answer is not awaited.
  void sendHotkeyToggle();
  void sendHotkeyPause();
  void sendHotkeyScrap();
  void sendAnnotateDismissed();
  // The running recording ended on its own; `end` says why.
  void sendRecordingFailed(const RecordingEnd& end);
  void sendMicrophoneLost();
  // The transcription of the take at `path` has come `percent` (0 to 100) of the way.
  void sendTranscriptionProgress(const std::string& path, int percent);

 private:
  using Row = void (CaptureBridge::*)(const engine::Value& arguments,
                                      engine::MethodResult& result);
  struct MethodRow {
    std::string_view name;
    Row handle;
  };
  static std::span<const MethodRow> methodTable();

  void handle(const engine::MethodCall& call, engine::MethodResult result);
  void sendToApplication(const char* method, engine::Value arguments = {});
  void showWindow();
  void dismissAnnotateOverlay();

  // Rows of the method table (capture_bridge.cpp, _recording.cpp, _overlays.cpp,
  // _media.cpp).
  void permissions(const engine::Value& arguments, engine::MethodResult& result);
  void requestScreenPermission(const engine::Value& arguments, engine::MethodResult& result);
  void requestMicPermission(const engine::Value& arguments, engine::MethodResult& result);
  void requestCameraPermission(const engine::Value& arguments, engine::MethodResult& result);
  void cameraOverlay(const engine::Value& arguments, engine::MethodResult& result);
  void openScreenRecordingSettings(const engine::Value& arguments, engine::MethodResult& result);
  void relaunch(const engine::Value& arguments, engine::MethodResult& result);
  void listSources(const engine::Value& arguments, engine::MethodResult& result);
  void start(const engine::Value& arguments, engine::MethodResult& result);
  void stop(const engine::Value& arguments, engine::MethodResult& result);
  void pause(const engine::Value& arguments, engine::MethodResult& result);
  void resume(const engine::Value& arguments, engine::MethodResult& result);
  void setWindow(const engine::Value& arguments, engine::MethodResult& result);
  void audioInputs(const engine::Value& arguments, engine::MethodResult& result);
  void annotate(const engine::Value& arguments, engine::MethodResult& result);
  void cleanDesktop(const engine::Value& arguments, engine::MethodResult& result);
  void selectRegion(const engine::Value& arguments, engine::MethodResult& result);
  void requestSpeechPermission(const engine::Value& arguments, engine::MethodResult& result);
  void transcribe(const engine::Value& arguments, engine::MethodResult& result);
  void sourceThumbnail(const engine::Value& arguments, engine::MethodResult& result);
  void thumbnail(const engine::Value& arguments, engine::MethodResult& result);
  void exportCut(const engine::Value& arguments, engine::MethodResult& result);
  void audioPeaks(const engine::Value& arguments, engine::MethodResult& result);
  void recoverParts(const engine::Value& arguments, engine::MethodResult& result);
  void systemAudioStandby(const engine::Value& arguments, engine::MethodResult& result);

  QCoro::Task<void> startRecording(StartRequest request, engine::MethodResult result);

  // Immutable after construction.
  CaptureServices services_;
  std::shared_ptr<const engine::MethodChannel> channel_;
  WindowControl* window_;  // may be null

  // Main thread only.
  std::shared_ptr<Recording> recorder_;
  bool starting_ = false;  // a start is being set up; the bridge holds no recording yet
  std::unique_ptr<CameraBubble> cameraOverlay_;
  std::unique_ptr<GlobalHotkeys> hotkeys_;
  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<RegionPicker> regionPicker_;
  std::unique_ptr<AnnotateOverlay> annotateOverlay_;

  // Last, so that no call arrives while the rest is being torn down.
  engine::Registration handler_;
};

}  // namespace host

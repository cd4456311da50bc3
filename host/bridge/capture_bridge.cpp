// Construction, dispatch, the calls to the application, and the rows about permissions,
// the program itself and its window.
#include "host/bridge/capture_bridge.h"

#include <array>
#include <chrono>

#include <QTimer>

#include "base/async.h"
#include "base/errors.h"
#include "base/log.h"
#include "engine/threads.h"
#include "host/bridge/capture_replies.h"
#include "host/bridge/channel_arguments.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {

namespace {

// How long "relaunch" lets its reply travel before the program quits.
constexpr std::chrono::milliseconds kRelaunchQuitDelay{100};

}  // namespace

// Members start in declaration order (services, channel, window); the body then makes the handler,
// hot keys and tray item once those exist.
CaptureBridge::CaptureBridge(engine::BinaryMessenger& messenger, WindowControl* window,
                             CaptureServices services)
    : services_(std::move(services)),
      channel_(std::make_shared<engine::MethodChannel>(messenger, kChannelName)),
      window_(window) {
  // Before the channel answers anything, so that the application never sees a desktop
  // that a crash left clean.
  if (services_.cleanDesktop) {
    try {
      // A failed restore only reaches the log; the handler, hot keys and tray item are still
      // installed.
      services_.cleanDesktop->restoreIfMarked();
    } catch (...) {
      base::debugLog("restoring the clean desktop failed: " + base::describeCurrentFailure());
    }
  }

  // Every callback handed out below captures this guarded pointer rather than this, so a callback
  // that fires after the bridge is destroyed does nothing.
  QPointer<CaptureBridge> self(this);
  // The registration is held in handler_ for the bridge's whole life.
  handler_ = channel_->setMethodCallHandler(
      engine::MethodChannel::Handler([self](const engine::MethodCall& call,
                                            engine::MethodResult result) {
        if (self) self->handle(call, std::move(result));
      }));

  if (services_.makeHotkeys) {
    // The actions, in the order HotkeyActions takes them, send hotkeyToggle, hotkeyPause and
    // hotkeyScrap to the application.
    hotkeys_ = services_.makeHotkeys(HotkeyActions{
        [self] { if (self) self->sendHotkeyToggle(); },
        [self] { if (self) self->sendHotkeyPause(); },
        [self] { if (self) self->sendHotkeyScrap(); },
    });
  }
  if (services_.makeStatusItem) {
    // The tray's toggle entry sends the same hotkeyToggle as the global key, so the application
    // handles both alike; its show entry raises the window directly, without asking the
    // application.
    statusItem_ = services_.makeStatusItem(StatusItemActions{
        [self] { if (self) self->sendHotkeyToggle(); },
        [self] { if (self) self->showWindow(); },
    });
  }
}

CaptureBridge::~CaptureBridge() = default;

// One static array whose rows pair a wire name with the member that answers it; the array size
// must equal the row count, 25. The wire name export maps to exportCut.
std::span<const CaptureBridge::MethodRow> CaptureBridge::methodTable() {
  // In the order in which names are matched.
  static constexpr std::array<MethodRow, 25> kTable{{
      {"permissions", &CaptureBridge::permissions},
      {"requestScreenPermission", &CaptureBridge::requestScreenPermission},
      {"requestMicPermission", &CaptureBridge::requestMicPermission},
      {"requestCameraPermission", &CaptureBridge::requestCameraPermission},
      {"cameraOverlay", &CaptureBridge::cameraOverlay},
      {"openScreenRecordingSettings", &CaptureBridge::openScreenRecordingSettings},
      {"relaunch", &CaptureBridge::relaunch},
      {"listSources", &CaptureBridge::listSources},
      {"start", &CaptureBridge::start},
      {"stop", &CaptureBridge::stop},
      {"pause", &CaptureBridge::pause},
      {"resume", &CaptureBridge::resume},
      {"setWindow", &CaptureBridge::setWindow},
      {"audioInputs", &CaptureBridge::audioInputs},
      {"annotate", &CaptureBridge::annotate},
      {"cleanDesktop", &CaptureBridge::cleanDesktop},
      {"selectRegion", &CaptureBridge::selectRegion},
      {"requestSpeechPermission", &CaptureBridge::requestSpeechPermission},
      {"transcribe", &CaptureBridge::transcribe},
      {"sourceThumbnail", &CaptureBridge::sourceThumbnail},
      {"thumbnail", &CaptureBridge::thumbnail},
      {"export", &CaptureBridge::exportCut},
      {"audioPeaks", &CaptureBridge::audioPeaks},
      {"recoverParts", &CaptureBridge::recoverParts},
      {"systemAudioStandby", &CaptureBridge::systemAudioStandby},
  }};
  // A span over the whole static array, valid for the program's life.
  return kTable;
}

// Finds the row by a linear scan of the table: a call named stop is compared with nine names
// before it matches the tenth row.
void CaptureBridge::handle(const engine::MethodCall& call, engine::MethodResult result) {
  for (const MethodRow& row : methodTable()) {
    // The comparison is exact, so Stop, or stop with a trailing space, matches no row.
    if (row.name != call.method) continue;
    try {
      (this->*row.handle)(call.arguments, result);
    } catch (...) {
      // Rows answer the failures their services announce; this is a service failing where
      // it promised not to. A result a row has handed on counts as answered.
      if (!result.answered()) {
        // An unanswered result gets the host-failure code with the caught exception, so the call
        // still receives an answer.
        replies::failure(result, error_code::kHostFailure, std::current_exception());
      } else {
        base::debugLog("capture method " + call.method +
                       " failed after answering: " + base::describeCurrentFailure());
      }
    }
    // Only the first matching row runs, whether or not an exception escaped it.
    return;
  }
  // An unknown name gets the channel's not-implemented answer rather than an error reply.
  result.notImplemented();
}

void CaptureBridge::sendHotkeyToggle() { sendToApplication("hotkeyToggle"); }
void CaptureBridge::sendHotkeyPause() { sendToApplication("hotkeyPause"); }
void CaptureBridge::sendHotkeyScrap() { sendToApplication("hotkeyScrap"); }
void CaptureBridge::sendAnnotateDismissed() { sendToApplication("annotateDismissed"); }
void CaptureBridge::sendRecordingFailed(const RecordingEnd& end) {
  // The end travels as a map with its code under code and its text under message.
  sendToApplication("recordingFailed",
                    engine::ValueMap{{"code", end.code}, {"message", end.message}});
}
void CaptureBridge::sendMicrophoneLost() { sendToApplication("microphoneLost"); }
void CaptureBridge::sendTranscriptionProgress(const std::string& path, int percent) {
  // The path goes under path and the percent as an integer value under percent.
  sendToApplication("transcriptionProgress",
                    engine::ValueMap{{"path", path}, {"percent", engine::Value::integer(percent)}});
}

void CaptureBridge::sendToApplication(const char* method, engine::Value arguments) {
  // The answer is not needed; a failure (no handler installed yet) only reaches the log.
  base::spawn(channel_->invokeMethod(method, std::move(arguments)),
              std::string("call ") + method + " on " + kChannelName);
}

void CaptureBridge::showWindow() {
  // Without a window, a show request from the tray is dropped.
  if (window_) window_->bringToFront();
}

void CaptureBridge::permissions(const engine::Value&, engine::MethodResult& result) {
  // Each row first checks its service; in a build without it, the call is answered through
  // replies::unavailable with the method's wire name.
  if (!services_.permissions) return replies::unavailable(result, "permissions");
  auto& service = *services_.permissions;
  // All three checks are synchronous and go out together as one reply.
  result.success(replies::permissions(service.screenCaptureAllowed(),
                                      service.microphoneAuthorized(),
                                      service.cameraAuthorized()));
}

void CaptureBridge::requestScreenPermission(const engine::Value&, engine::MethodResult& result) {
  if (!services_.permissions) return replies::unavailable(result, "requestScreenPermission");
  // The result is moved into whenDone, which answers later with a boolean or, on failure, with the
  // host-failure code; spawn starts it without this row waiting.
  base::spawn(replies::whenDone(services_.permissions->requestScreenPermission(),
                                std::move(result), error_code::kHostFailure, replies::boolean));
}

void CaptureBridge::requestMicPermission(const engine::Value&, engine::MethodResult& result) {
  if (!services_.permissions) return replies::unavailable(result, "requestMicPermission");
  base::spawn(replies::whenDone(services_.permissions->requestMicPermission(), std::move(result),
                                error_code::kHostFailure, replies::boolean));
}

void CaptureBridge::requestCameraPermission(const engine::Value&, engine::MethodResult& result) {
  if (!services_.permissions) return replies::unavailable(result, "requestCameraPermission");
  base::spawn(replies::whenDone(services_.permissions->requestCameraPermission(),
                                std::move(result), error_code::kHostFailure, replies::boolean));
}

void CaptureBridge::openScreenRecordingSettings(const engine::Value&,
                                                engine::MethodResult& result) {
  if (!services_.permissions) return replies::unavailable(result, "openScreenRecordingSettings");
  // Opening the settings is not awaited; the empty success follows straight after the call.
  services_.permissions->openScreenRecordingSettings();
  result.success();
}

void CaptureBridge::relaunch(const engine::Value&, engine::MethodResult& result) {
  if (!services_.application) return replies::unavailable(result, "relaunch");
  // When the new instance cannot be started the program still quits, as asked.
  if (!services_.application->startSuccessor()) {
    // The failure is only logged; the application still gets success.
    base::debugLog("relaunch: the new instance could not be started");
  }
  // The success is sent before the quit is scheduled, so the reply has the delay to reach the
  // application.
  result.success();
  // With this bridge as the timer's context, Qt drops the quit if the bridge is destroyed within
  // the delay.
  QTimer::singleShot(kRelaunchQuitDelay, this, [this] { services_.application->terminate(); });
}

void CaptureBridge::setWindow(const engine::Value& arguments, engine::MethodResult& result) {
  // The arguments are checked first, so a malformed call is answered bad_args with the set-window
  // message.
  const auto size = arguments::setWindow(arguments);
  if (!size) return replies::badArgs(result, messages::kSetWindowNeedsArguments);
  // Queued behind what the main loop already has to do, and answered from there.
  engine::postToMain([self = QPointer<CaptureBridge>(this), size = *size,
                      reply = std::make_shared<engine::MethodResult>(std::move(result))] {
    // The surface is applied only while both the bridge and the window still exist; the reply is
    // success either way.
    if (self && self->window_) self->window_->applySurface(size);
    reply->success();
  });
}

void CaptureBridge::audioInputs(const engine::Value&, engine::MethodResult& result) {
  if (!services_.sources) return replies::unavailable(result, "audioInputs");
  // The inputs are read synchronously and answered at once.
  result.success(replies::audioInputs(services_.sources->audioInputs()));
}

}  // namespace host

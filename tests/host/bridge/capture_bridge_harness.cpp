/*
 * Fake capture services that all share one FakeWorld, where each fake writes down what it was
 * asked and reads what it should answer or throw. fakeServices wires one instance of each fake, or
 * a factory that makes one, into a CaptureServices. BridgeHarness hands those services to a real
 * CaptureBridge on the host end of an AppChannelEnd, and keeps the names of host calls and of
 * completed replies. A test configures the world before making calls and reads it after the
 * replies have come. The bridge owns the fakes, but each fake holds the world through a
 * shared_ptr, so the test's copy and the fakes' copies all see the same state.
 */
#include "tests/host/bridge/capture_bridge_harness.h"

namespace host::testing {

namespace {

class FakePermissions final : public PermissionService {
 public:
  explicit FakePermissions(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  bool screenCaptureAllowed() override { return world_->screen; }
  bool microphoneAuthorized() override { return world_->mic; }
  bool cameraAuthorized() override { return world_->camera; }
  // The request methods answer with the same flags as the queries above, so one flag in the world
  // settles both the check and the request.
  QCoro::Task<bool> requestScreenPermission() override { co_return world_->screen; }
  QCoro::Task<bool> requestMicPermission() override { co_return world_->mic; }
  QCoro::Task<bool> requestCameraPermission() override { co_return world_->camera; }
  void openScreenRecordingSettings() override {}

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeSources final : public SourceService {
 public:
  explicit FakeSources(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  std::vector<AudioInput> audioInputs() override { return world_->inputs; }
  QCoro::Task<std::vector<SourceEntry>> listSources() override { co_return world_->sources; }
  QCoro::Task<engine::ByteBuffer> sourceThumbnail(SourceThumbnailRequest request) override {
    world_->sourceThumbnailAsked = request;
    // A fixed four-byte buffer that the thumbnail test compares against byte for byte.
    co_return engine::ByteBuffer{0x89, 'P', 'N', 'G'};
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeRecording final : public Recording {
 public:
  // Construction and destruction move liveRecordings up and down, so a count of 0 shows the bridge
  // has let go of every recording it was given.
  explicit FakeRecording(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {
    ++world_->liveRecordings;
  }
  ~FakeRecording() override { --world_->liveRecordings; }
  QCoro::Task<void> pause() override {
    ++world_->pauses;
    // Suspending here keeps pause from finishing synchronously, which lets a stop arrive while a
    // pause is still pending.
    co_await engine::onBackground<int>([] { return 0; });
  }
  void resume() override { ++world_->resumes; }
  QCoro::Task<RecordingResult> stop() override {
    ++world_->stops;
    co_await engine::onBackground<int>([] { return 0; });
    // The failure is thrown after stops is counted and after the suspension, so a failed stop
    // still counts as an attempt.
    if (world_->stopFailure) throw CaptureError(*world_->stopFailure);
    // The path echoes the latest start request; a recording exists only after start has pushed
    // one, so starts is not empty here. The duration 10004 and the size 1920×1080 are the values
    // the recording test expects back.
    co_return RecordingResult{world_->starts.back().path, 10004, 1920, 1080};
  }
  void setEndHandler(std::function<void(const RecordingEnd&)> handler) override {
    // Each recording overwrites the handler in the world, so only the latest recording's handler
    // can be called by a test.
    world_->endHandler = std::move(handler);
  }
  void setMicrophoneLostHandler(std::function<void()> handler) override {
    world_->microphoneLostHandler = std::move(handler);
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeRecorder final : public RecordingService {
 public:
  explicit FakeRecorder(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  QCoro::Task<std::shared_ptr<Recording>> start(StartRequest request) override {
    // A local copy of the pointer lives in the coroutine frame, so the code after the gate does
    // not reach the world through `this`.
    auto world = world_;
    // The request is recorded before the gate and before any failure, so a start that is still
    // pending or that fails still appears in starts.
    world->starts.push_back(std::move(request));
    // If the test set a gate, the start stays suspended until Gate::open posts its resumption to
    // the main loop.
    if (world->startGate) co_await world->startGate->wait();
    if (world->startFailure) throw CaptureError(*world->startFailure);
    co_return std::make_shared<FakeRecording>(world);
  }
  void setSystemAudioStandby(bool on) override { world_->systemAudioStandby.push_back(on); }
  QCoro::Task<std::vector<RecoveredTake>> recoverParts(std::string folder) override {
    world_->recoveryFolder = folder;
    co_return world_->recovered;
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeSpeech final : public SpeechService {
 public:
  explicit FakeSpeech(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  QCoro::Task<bool> requestSpeechPermission() override { co_return true; }
  QCoro::Task<std::vector<WordTiming>> transcribe(std::string,
                                                  TranscriptionProgress onProgress) override {
    // A refusal is thrown before any progress is reported; the configured code becomes the reply's
    // code and "refused" becomes its message.
    if (world_->speechRefusalCode) throw CaptureError(*world_->speechRefusalCode, "refused");
    // Progress percents are reported synchronously and in order before the words are returned.
    for (int percent : world_->progress) onProgress(percent);
    co_return world_->words;
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeCleanDesktop final : public CleanDesktopService {
 public:
  explicit FakeCleanDesktop(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  void engage() override {
    // The call is recorded before the possible failure, so cleanDesktopCalls shows attempts that
    // threw as well.
    world_->cleanDesktopCalls.push_back("engage");
    if (world_->engageFailure) throw std::runtime_error(*world_->engageFailure);
  }
  void restore() override { world_->cleanDesktopCalls.push_back("restore"); }
  void restoreIfMarked() override { world_->cleanDesktopCalls.push_back("restoreIfMarked"); }

 private:
  std::shared_ptr<FakeWorld> world_;
};

// The background fakes only touch the world's fields of their own request, which the test
// reads after the reply (posted after the job) has arrived.
class FakeMedia final : public FileThumbnailService, public ExportService, public AudioPeaksService {
 public:
  explicit FakeMedia(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  // The request is recorded first. thumbnailWork then runs on whatever thread calls thumbnail, and
  // it may block, which lets a test hold a background job open.
  engine::ByteBuffer thumbnail(const FileThumbnailRequest& request) override {
    world_->thumbnailAsked = request;
    if (world_->thumbnailWork) world_->thumbnailWork();
    return {1, 2, 3};
  }
  std::string exportCut(const ExportRequest& request) override {
    world_->exportAsked = request;
    // A std::runtime_error carries no code; its text is the message the failure test expects in
    // the reply.
    if (world_->exportFailure) throw std::runtime_error(*world_->exportFailure);
    return request.outPath;
  }
  std::vector<double> audioPeaks(const AudioPeaksRequest& request) override {
    world_->peaksAsked = request;
    // Answers one 0.5 per bucket; for example, 2 buckets give {0.5, 0.5}.
    return std::vector<double>(static_cast<std::size_t>(request.buckets), 0.5);
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeBubble final : public CameraBubble {
 public:
  explicit FakeBubble(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {
    ++world_->bubblesMade;
  }
  void show() override {
    ++world_->bubbleShows;
    // std::exchange clears the failure as it throws, so only the first show after a failure is set
    // fails and later shows succeed.
    if (world_->bubbleShowFailure) throw CaptureError(*std::exchange(world_->bubbleShowFailure, {}));
  }
  void hide() override { ++world_->bubbleHides; }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeOverlay final : public AnnotateOverlay {
 public:
  FakeOverlay(std::shared_ptr<FakeWorld> world, std::function<void()> onDismiss)
      : world_(std::move(world)) {
    ++world_->overlaysMade;
    // The dismiss callback is kept in the world, so a test can invoke it as if the overlay had
    // been dismissed; only the latest overlay's callback is kept.
    world_->overlayDismiss = std::move(onDismiss);
  }
  ~FakeOverlay() override { ++world_->overlaysDestroyed; }
  void present() override { ++world_->overlayPresents; }
  void close() override { ++world_->overlayCloses; }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakePicker final : public RegionPicker {
 public:
  explicit FakePicker(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {
    ++world_->pickersMade;
  }
  void pick(std::function<void(std::optional<PickedRegion>)> completion) override {
    // The completion is stored, not called, so the test decides when it fires, with which region
    // or none, or whether it fires at all.
    world_->pickCompletions.push_back(std::move(completion));
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

// Has no members of its own; the actions it would trigger are captured by the makeHotkeys factory
// instead.
class FakeHotkeys final : public GlobalHotkeys {};

class FakeStatusItem final : public StatusItem {
 public:
  explicit FakeStatusItem(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  void setRecording(bool recording) override { world_->statusItemRecording.push_back(recording); }

 private:
  std::shared_ptr<FakeWorld> world_;
};

class FakeApplication final : public ApplicationControl {
 public:
  explicit FakeApplication(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}
  bool startSuccessor() override {
    ++world_->successorsStarted;
    return true;
  }
  void terminate() override {
    ++world_->terminations;
    // The onTerminate hook lets a test run its own code at the moment of termination.
    if (world_->onTerminate) world_->onTerminate();
  }

 private:
  std::shared_ptr<FakeWorld> world_;
};

}  // namespace

CaptureServices fakeServices(const std::shared_ptr<FakeWorld>& world) {
  CaptureServices services;
  services.permissions = std::make_unique<FakePermissions>(world);
  services.sources = std::make_unique<FakeSources>(world);
  services.recording = std::make_unique<FakeRecorder>(world);
  services.speech = std::make_unique<FakeSpeech>(world);
  services.cleanDesktop = std::make_unique<FakeCleanDesktop>(world);
  // One shared object fills all three media slots, so all three kinds of request land in the same
  // world fields.
  auto media = std::make_shared<FakeMedia>(world);
  services.fileThumbnails = media;
  services.exporter = media;
  services.audioPeaks = media;
  // Each factory captures the world pointer by value, so every object it makes later shares the
  // same world.
  services.makeCameraBubble = [world] { return std::make_unique<FakeBubble>(world); };
  services.makeAnnotateOverlay = [world](std::function<void()> onDismiss) {
    return std::make_unique<FakeOverlay>(world, std::move(onDismiss));
  };
  services.makeRegionPicker = [world] { return std::make_unique<FakePicker>(world); };
  // The actions are stored in the world so a test can fire hot keys itself.
  services.makeHotkeys = [world](HotkeyActions actions) {
    world->hotkeys = std::move(actions);
    return std::make_unique<FakeHotkeys>();
  };
  services.makeStatusItem = [world](StatusItemActions actions) {
    world->statusItemActions = std::move(actions);
    return std::make_unique<FakeStatusItem>(world);
  };
  services.application = std::make_unique<FakeApplication>(world);
  return services;
}

// hostCalls and completionOrder are declared before app_, so they already exist when app_ is built
// with these callbacks. The first callback logs each host call that reaches the application; the
// second logs the method of each reply as it completes.
BridgeHarness::BridgeHarness(CaptureServices services, WindowControl* window)
    : app_(
          CaptureBridge::kChannelName,
          [this](const engine::MethodCall& call) { hostCalls.push_back(call.method); },
          [this](const std::string& method) { completionOrder.push_back(method); }) {
  // The bridge is built in the constructor body, after app_ exists, because it attaches to app_'s
  // host end.
  bridge_ = std::make_unique<CaptureBridge>(app_.hostEnd(), window, std::move(services));
}

BridgeHarness::~BridgeHarness() {
  // The bridge is destroyed first, and the events still queued on the main loop then run while
  // app_ still exists.
  bridge_.reset();
  testing_support::drainEvents();
}

std::shared_ptr<std::optional<Reply>> BridgeHarness::send(const std::string& method,
                                                          engine::Value arguments) {
  // Returns the reply slot at once, without running the main loop.
  return app_.send(method, std::move(arguments));
}

Reply BridgeHarness::call(const std::string& method, engine::Value arguments) {
  return app_.call(method, std::move(arguments));
}

}  // namespace host::testing

#pragma once

// A capture bridge on the host's end of a real messenger pair, the application's channel
// on the other end, and fake services that record what reaches them.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/threads.h"
#include "host/bridge/capture_bridge.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_services.h"
#include "support/app_channel_end.h"
#include "support/run_task.h"

namespace host::testing {

// A test-controlled event: coroutines that await `wait()` resume (from the main loop) once
// the test opens it.
class Gate {
 public:
  struct Awaiter {
    Gate* gate;
    bool await_ready() const noexcept { return gate->open_; }
    void await_suspend(std::coroutine_handle<> waiter) { gate->waiters_.push_back(waiter); }
    void await_resume() const noexcept {}
  };
  Awaiter wait() { return Awaiter{this}; }
  void open() {
    open_ = true;
    for (auto waiter : std::exchange(waiters_, {})) engine::postToMain([waiter] { waiter.resume(); });
  }

 private:
  bool open_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

// What came back for one call.
using Reply = testing_support::ChannelReply;

// Everything the fake services saw and what they are told to do. Shared with the fakes,
// which the bridge owns.
struct FakeWorld {
  // Permissions.
  bool screen = true, mic = false, camera = true;
  // Sources.
  std::vector<SourceEntry> sources;
  std::vector<AudioInput> inputs;
  std::optional<SourceThumbnailRequest> sourceThumbnailAsked;
  // Recording.
  std::vector<StartRequest> starts;
  Gate* startGate = nullptr;  // when set, a start waits for it
  std::optional<std::string> startFailure;
  std::optional<std::string> stopFailure;
  int pauses = 0, resumes = 0, stops = 0;
  // What the latest recording reports a failed write to.
  std::function<void(const RecordingEnd&)> endHandler;
  // What the latest recording reports a lost microphone to.
  std::function<void()> microphoneLostHandler;
  std::optional<std::string> recoveryFolder;
  std::vector<RecoveredTake> recovered;
  std::vector<bool> systemAudioStandby;  // every switch, in order
  int liveRecordings = 0;
  std::vector<bool> statusItemRecording;
  // Speech.
  std::optional<std::string> speechRefusalCode;
  std::vector<WordTiming> words;
  std::vector<int> progress;  // percents told before the words
  // Clean desktop.
  std::vector<std::string> cleanDesktopCalls;
  std::optional<std::string> engageFailure;
  // Background media work; the blocking gate is released by the test from the main thread.
  std::optional<FileThumbnailRequest> thumbnailAsked;
  std::function<void()> thumbnailWork;
  std::optional<ExportRequest> exportAsked;
  std::optional<std::string> exportFailure;
  std::optional<AudioPeaksRequest> peaksAsked;
  // Overlays.
  int bubblesMade = 0, bubbleShows = 0, bubbleHides = 0;
  std::optional<std::string> bubbleShowFailure;
  int overlaysMade = 0, overlayPresents = 0, overlayCloses = 0, overlaysDestroyed = 0;
  std::function<void()> overlayDismiss;
  std::vector<std::function<void(std::optional<PickedRegion>)>> pickCompletions;
  int pickersMade = 0;
  // Hot keys, tray, the program.
  std::optional<HotkeyActions> hotkeys;
  std::optional<StatusItemActions> statusItemActions;
  int successorsStarted = 0, terminations = 0;
  std::function<void()> onTerminate;
};

// Services wired to `world`; every slot filled.
CaptureServices fakeServices(const std::shared_ptr<FakeWorld>& world);

class BridgeHarness {
 public:
  explicit BridgeHarness(CaptureServices services, WindowControl* window = nullptr);
  ~BridgeHarness();

  // Sends a call and runs the main loop until its reply has come.
  Reply call(const std::string& method, engine::Value arguments = {});
  // Sends a call and returns at once; the reply lands in the slot when it comes, and its
  // method name is appended to `completionOrder`.
  std::shared_ptr<std::optional<Reply>> send(const std::string& method,
                                              engine::Value arguments = {});

  CaptureBridge& bridge() { return *bridge_; }
  void destroyBridge() { bridge_.reset(); }

  std::vector<std::string> completionOrder;
  // Calls of the host that reached the application, in order.
  std::vector<std::string> hostCalls;

 private:
  testing_support::AppChannelEnd app_;
  std::unique_ptr<CaptureBridge> bridge_;
};

}  // namespace host::testing

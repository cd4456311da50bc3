#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/channels/capture_channel.h"
#include "core/prefs_store.h"
#include "core/recorder/recorder_store.h"
#include "support/run_task.h"
#include "tests/core/fake_clock.h"
#include "tests/core/fake_host.h"
#include "support/temporary_home.h"

// A recorder store over the real capture channel, with the host played by the test, a
// fake clock, a temporary HOME and a time zone three hours east of UTC.
namespace testing_support {

inline engine::Value sourceValue(const char* kind, int id, const char* label) {
  return engine::Value(engine::ValueMap{{"kind", kind}, {"id", id}, {"label", label}});
}

inline engine::Value grants(bool screen, bool mic, bool camera) {
  return engine::Value(engine::ValueMap{{"screen", screen}, {"mic", mic}, {"camera", camera}});
}

class RecorderStoreTest : public testing::Test {
 protected:
  using Phase = core::RecorderPhase;

  RecorderStoreTest() {
    host.replyAlways("permissions", grants(true, true, false));
    host.replyAlways("listSources", engine::Value(engine::ValueList{
                                        sourceValue("display", 1, "Built-in Display"),
                                        sourceValue("window", 77, "Terminal")}));
    host.replyAlways("recoverParts", engine::Value(engine::ValueList{}));
  }
  // The recovery that every stop starts ends before the host goes.
  ~RecorderStoreTest() override { drainEvents(); }

  // Runs init against the standing replies, and the recovery it starts: idle, display 1
  // selected.
  void initialise() {
    runTask(store->init());
    drainEvents();
  }

  // Answers the oldest pending call, which must be of `method`, and gives its arguments.
  engine::Value answer(const std::string& method, const engine::Value& reply = {}) {
    auto call = host.expectCall(method);
    if (!call) return {};
    call->result.success(reply);
    return call->arguments;
  }
  void fail(const std::string& method, const std::string& code, const std::string& message) {
    if (auto call = host.expectCall(method)) call->result.error(code, message);
  }

  // Starts a recording of the selected source; gives the "start" arguments.
  engine::Value start() {
    auto task = store->startRecording();
    engine::Value arguments = answer("start");
    runTask(std::move(task));
    return arguments;
  }
  void pauseToggle(const std::string& method) {
    auto task = store->pauseToggle();
    answer(method);
    runTask(std::move(task));
  }
  // Stops with a result of `durationMs` for the take the host was asked to record, and
  // answers the clean desktop's restore when the preference asks for it.
  void stop(const std::string& path, std::int64_t durationMs) {
    auto task = store->stopRecording();
    answer("stop", engine::Value(engine::ValueMap{
                       {"path", path}, {"durationMs", durationMs}, {"width", 1920},
                       {"height", 1080}}));
    if (prefs->cleanDesktop()) answer("cleanDesktop");
    runTask(std::move(task));
  }

  static std::string pathOf(const engine::Value& startArguments) {
    const engine::Value* path = startArguments.asMap()->find("path");
    return path != nullptr && path->asString() != nullptr ? *path->asString() : std::string();
  }
  std::string takePath(const std::string& baseName) const {
    return home.recordingsFolder() + "/" + baseName;
  }
  std::size_t callsOf(const std::string& method) const {
    return static_cast<std::size_t>(std::count(host.log().begin(), host.log().end(), method));
  }

  TemporaryHome home;
  EnvironmentVariable zone{"TZ", "XST-3"};
  FakeClock clock{std::chrono::sys_days{std::chrono::December / 1 / 2026} +
                  std::chrono::hours(18) + std::chrono::minutes(40) + std::chrono::seconds(9) +
                  std::chrono::milliseconds(250)};
  MessengerPair messengers;
  FakeHost host{*messengers.host, core::kCaptureChannelName};
  std::shared_ptr<core::MethodChannelCapture> capture =
      std::make_shared<core::MethodChannelCapture>(*messengers.app);
  std::shared_ptr<core::PrefsStore> prefs = std::make_shared<core::PrefsStore>();
  std::shared_ptr<core::RecorderStore> store = core::RecorderStore::create(capture, prefs, clock);
};

}  // namespace testing_support

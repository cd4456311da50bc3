#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "support/run_task.h"
#include "tests/core/fake_host.h"

// A take on disk and stores opened on it over the real channels, with fake hosts on the
// other end that the tests answer.
namespace testing_support {

// A take of the given spans [in, out) of its own media, segments seg_01, seg_02, … all
// kept and in order, with a few carried keys.
inline core::Sidecar takeOf(const std::vector<std::pair<std::int64_t, std::int64_t>>& spans,
                            std::int64_t durationMs = 60000) {
  core::Sidecar take;
  take.generator = "brevanta/0.1.0";
  take.file = "Take.mp4";
  take.durationMs = durationMs;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    core::Segment segment;
    segment.id = (i < 9 ? "seg_0" : "seg_") + std::to_string(i + 1);
    segment.sourceInMs = spans[i].first;
    segment.sourceOutMs = spans[i].second;
    take.order.push_back(segment.id);
    take.segments.push_back(std::move(segment));
  }
  take.extra["createdAt"] = "2026-12-12T18:31:11.123Z";
  take.extra["peaks"] = {{"bucketMs", 200}, {"values", {1.0, 0.25, -0.0, 0}}};
  return take;
}

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    player.replyAlways("pause");
    player.replyAlways("stop");
  }

  std::string folder() const { return folder_.path().toStdString(); }
  std::string sidecarPath() const { return folder() + "/Take.quorvane.json"; }
  std::string fileText() const { return base::readFile(sidecarPath()); }

  void writeTake(const core::Sidecar& take) { core::SidecarEditor::write(sidecarPath(), take); }

  // A new store on the take, loaded.
  std::shared_ptr<core::StoryboardStore> open() {
    auto store = core::StoryboardStore::create(
        capture, sidecarPath(), std::make_shared<core::MethodChannelPlayer>(*messengers.app));
    testing_support::runTask(store->load());
    return store;
  }

  // Makes every later save fail: the file's place is taken by a folder that the atomic
  // write cannot replace (this works for root too).
  void breakSaving() {
    std::filesystem::rename(sidecarPath(), sidecarPath() + ".kept");
    std::filesystem::create_directories(sidecarPath() + "/occupied");
  }
  void repairSaving() {
    std::filesystem::remove_all(sidecarPath());
    std::filesystem::rename(sidecarPath() + ".kept", sidecarPath());
  }

  std::vector<std::string> keptIds(const core::StoryboardStore& store) const {
    std::vector<std::string> ids;
    for (const core::Segment* segment : store.kept()) ids.push_back(segment->id);
    return ids;
  }

  QTemporaryDir folder_;
  MessengerPair messengers;
  FakeHost captureHost{*messengers.host, core::kCaptureChannelName};
  FakeHost player{*messengers.host, core::kPlayerChannelName};
  std::shared_ptr<core::MethodChannelCapture> capture =
      std::make_shared<core::MethodChannelCapture>(*messengers.app);
};

}  // namespace testing_support

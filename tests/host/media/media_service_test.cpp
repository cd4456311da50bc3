/*
 * End-to-end tests of MediaService. Exports are checked by the pixel colours and duration of the
 * written file, and peaks by their count and cap. The same calls are also made over the capture
 * bridge, checking its reply codes, along with the exact refusal text each reader gives for paths
 * that are not regular files. Clips come from makeClip in a scratch folder removed after each
 * test.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/value.h"
#include "host/media/audio_peaks.h"
#include "host/media/file_thumbnail.h"
#include "host/media/media_service.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

TEST(MediaService, ExportReadsSpansAndLookAndAnswersTheOutputPath) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  const auto other = makeClip(folder / "other.mp4", {.seconds = 2, .color = "blue"});
  MediaService service;
  // The first span has no path, so it reads 0–1000 ms of the take itself, while the second reads
  // 1000–2000 ms of the blue clip.
  ExportRequest request{take.string(), (folder / "cut.mp4").string(),
                        {{std::nullopt, 0, 1000}, {other.string(), 1000, 2000}},
                        engine::ValueMap{{"ground", "#12345"}, {"paddingPx", 40}}};
  // Not a colour: no look at all.
  EXPECT_EQ(service.exportCut(request), request.outPath);
  // A red pixel at 0.5 s and a blue one at 1.5 s show the two spans joined in order.
  EXPECT_TRUE(media_fixtures::near(media_fixtures::pixelAt(request.outPath, 0.5, 4, 4), {255, 0, 0}));
  EXPECT_TRUE(media_fixtures::near(media_fixtures::pixelAt(request.outPath, 1.5, 4, 4), {0, 0, 255}));
  EXPECT_NEAR(media_fixtures::durationOf(request.outPath), 2.0, 0.03);

  request.look = engine::ValueMap{{"ground", "#ffffff"}, {"paddingPx", 40}, {"cornerRadiusPx", 8}};
  EXPECT_EQ(service.exportCut(request), request.outPath);
  // At (4, 4) the pixel lies within the 40 px padding, so it shows the white ground instead of the
  // red picture.
  EXPECT_TRUE(media_fixtures::near(media_fixtures::pixelAt(request.outPath, 0.5, 4, 4), {255, 255, 255}));
}

TEST(MediaService, PeaksAreCappedAtTheirLimit) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  MediaService service;
  EXPECT_EQ(service.audioPeaks({take.string(), 5}).size(), 5u);
  // A request for 2^40 buckets is held to kMaxBuckets.
  EXPECT_EQ(service.audioPeaks({take.string(), std::int64_t{1} << 40}).size(),
            static_cast<std::size_t>(AudioPeaks::kMaxBuckets));
}

// The two rows end to end: the application's call over the real codec, the bridge, this
// service on a background thread, the reply.
TEST(MediaService, AnswersExportAndPeaksOverTheCaptureChannel) {
  using engine::Value;
  using engine::ValueList;
  using engine::ValueMap;
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  CaptureServices services;
  installMediaServices(services);
  testing::BridgeHarness harness(std::move(services));

  // A name with spaces and a non-ASCII dash must come back over the bridge as the same string.
  const std::string out = (folder / "take — cut.mp4").string();
  auto reply = harness.call("export", ValueMap{{"path", take.string()},
                                               {"outPath", out},
                                               {"segments", ValueList{ValueMap{{"outMs", 1000}},
                                                                      ValueMap{{"inMs", 1500}, {"outMs", 2000}}}},
                                               {"look", ValueMap{{"ground", "#202020"}, {"paddingPx", 16}}}});
  EXPECT_EQ(reply.code, "");
  EXPECT_EQ(reply.value, Value(out));
  // 1.5 s is 1000 ms plus 1500–2000 ms, so a segment without inMs starts at 0.
  EXPECT_NEAR(media_fixtures::durationOf(out), 1.5, 0.05);

  reply = harness.call("export", ValueMap{{"path", (folder / "gone.mp4").string()},
                                          {"outPath", out},
                                          {"segments", ValueList{ValueMap{{"inMs", 0}, {"outMs", 1000}}}}});
  EXPECT_EQ(reply.code, "export_failed");
  EXPECT_NE(reply.message.value_or("").find("gone.mp4"), std::string::npos) << reply.message.value_or("");
  // The output of the first call is still on disk after the failed second one.
  EXPECT_TRUE(std::filesystem::exists(out)) << "a failed export keeps the earlier file";

  reply = harness.call("audioPeaks", ValueMap{{"path", take.string()}, {"buckets", 4}});
  EXPECT_EQ(reply.code, "");
  const auto* peaks = reply.value.asList();
  ASSERT_NE(peaks, nullptr) << reply.value;
  ASSERT_EQ(peaks->size(), 4u);
  double loudest = 0;
  for (const auto& peak : *peaks) {
    EXPECT_GT(peak.get<double>(), 0.9);  // a steady tone
    loudest = std::max(loudest, peak.get<double>());
  }
  // The loudest bucket is exactly 1.0, so peaks are scaled against the loudest.
  EXPECT_DOUBLE_EQ(loudest, 1.0);

  reply = harness.call("audioPeaks", ValueMap{{"path", (folder / "gone.mp4").string()}, {"buckets", 4}});
  EXPECT_EQ(reply.code, "peaks_failed");
}

// Media that is no regular file, as each reader of a take's media meets it over the capture
// channel: refused with a text that says why, never waited on.
TEST(MediaService, EveryReaderRefusesMediaThatIsNoRegularFile) {
  using engine::ValueList;
  using engine::ValueMap;
  ScratchFolder folder;
  CaptureServices services;
  installMediaServices(services);
  // installMediaServices alone does not cover the thumbnail reader tested below.
  services.fileThumbnails = std::make_shared<MediaFileThumbnails>();
  testing::BridgeHarness harness(std::move(services));
  const std::string out = (folder / "cut.mp4").string();
  for (const auto& [what, path] : media_fixtures::hostileMediaPaths(folder.path())) {
    const struct {
      const char* method;
      ValueMap arguments;
      const char* code;
    } readers[] = {
        {"thumbnail", {{"path", path.string()}, {"atMs", 0}}, "thumb_failed"},
        {"audioPeaks", {{"path", path.string()}, {"buckets", 4}}, "peaks_failed"},
        {"export",
         {{"path", path.string()},
          {"outPath", out},
          {"segments", ValueList{ValueMap{{"inMs", 0}, {"outMs", 1000}}}}},
         "export_failed"},
    };
    for (const auto& reader : readers) {
      SCOPED_TRACE(std::string(reader.method) + " of " + what);
      const testing::Reply reply = harness.call(reader.method, reader.arguments);
      EXPECT_EQ(reply.code, reader.code);
      // Each reader must give the same refusal text that opening the file produces.
      EXPECT_EQ(reply.message, "Cannot open media file '" + path.string() + "': not a regular file");
    }
  }
  // No reader got as far as writing the export output.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace host

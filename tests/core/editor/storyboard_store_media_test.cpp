/*
 * Tests how a StoryboardStore gets media data from the host: waveform peaks through "audioPeaks"
 * calls, frame images through "thumbnail" calls, and a bin of segments read from other take files
 * in the same folder. Most tests write a take with the fixture and open a store. They start a
 * store task, answer the host call that captureHost caught with a success or an error, and then
 * finish the task with runTask. callsOf counts the logged host calls, which is how the caching and
 * no-repeat rules are checked. StoryboardBinTest adds helpers that write sibling take files and
 * set their modification times, so the bin's newest-first choice can be checked.
 */
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"

namespace {

namespace fs = std::filesystem;

using core::BinSegment;
using core::Segment;
using core::StoryboardStore;
using engine::ByteBuffer;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::runTask;
using testing_support::takeOf;

// A small stand-in for a PNG image, told apart by its last byte.
ByteBuffer image(std::uint8_t tag) { return {0x89, 'P', 'N', 'G', tag}; }

// Fixture whose default take has no "peaks" entry, so ensurePeaks on a freshly opened store has to
// ask the host.
class StoryboardMediaTest : public testing_support::StoreTest {
 protected:
  // A take of one minute in one segment, without peaks.
  void SetUp() override {
    StoreTest::SetUp();
    core::Sidecar take = takeOf({{0, 60000}});
    // takeOf includes peaks by default (ATakeWithPeaksAsksForNothing reads them back), so they are
    // removed here to force a request.
    take.extra.erase("peaks");
    writeTake(take);
  }

  // How many calls of `method` reached the host.
  std::size_t callsOf(const std::string& method) const {
    const auto& log = captureHost.log();
    // std::count compares each logged method name with `method`; the count is never negative, so
    // the cast to size_t keeps its value.
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), method));
  }

  // Runs ensurePeaks on a new store and answers its request with `reply`; gives the request's
  // arguments.
  Value ensurePeaksAnswering(const std::shared_ptr<StoryboardStore>& store, Value reply) {
    // The task stays pending until the host's reply is given, so the call is answered below before
    // runTask finishes it.
    auto task = store->ensurePeaks();
    auto call = captureHost.expectCall("audioPeaks");
    // With no call caught, an empty Value is returned, which fails the caller's comparison instead
    // of dereferencing nothing.
    if (!call) return {};
    // The arguments are taken before the call is answered, so the caller can check what the
    // request asked for.
    Value arguments = call->arguments;
    call->result.success(reply);
    runTask(std::move(task));
    return arguments;
  }

  // A segment of the take's own media, or of `sourceFile` in the take's folder.
  static Segment segmentAt(std::int64_t sourceInMs, std::optional<std::string> sourceFile = {}) {
    // The thumbnail lookups depend only on sourceInMs and the source file; sourceOutMs one second
    // later just keeps the span non-empty.
    Segment segment{.id = "seg_x", .sourceInMs = sourceInMs, .sourceOutMs = sourceInMs + 1000};
    // Without this key the segment plays the take's own media.
    if (sourceFile) segment.extra[core::kSourceFileKey] = *sourceFile;
    return segment;
  }
};

TEST_F(StoryboardMediaTest, StoresPeaksRoundedToThreeDecimalsInPlaceOfAnEmptyOne) {
  core::Sidecar take = takeOf({{0, 60000}});
  take.extra["peaks"] = {{"bucketMs", 200}, {"values", base::Json::array()}};
  // A key after "peaks" shows that the new peaks take the old entry's position instead of being
  // appended at the end.
  take.extra["look"] = {{"ground", 0}};
  writeTake(take);
  auto store = open();

  // The request asks for 300 buckets: the one-minute take is 60000 ms, and 60000 / 200 ms per
  // bucket is 300.
  EXPECT_EQ(ensurePeaksAnswering(store, Value(ValueList{0.0625, 0.5625, 1, 0.0005})),
            Value(ValueMap{{"path", folder() + "/Take.mp4"}, {"buckets", 300}}));

  EXPECT_THAT(store->peaks(), ElementsAre(0.063, 0.563, 1.0, 0.001));
  // The expected text shows "peaks" between "createdAt" and "look", with the rounded values.
  EXPECT_THAT(fileText(), HasSubstr(R"("createdAt": "2026-12-12T18:31:11.123Z",
  "peaks": {
    "bucketMs": 200,
    "values": [
      0.063,
      0.563,
      1.0,
      0.001
    ]
  },
  "look": {)"));
  EXPECT_EQ(store->error(), std::nullopt);
  // Storing peaks is not an edit, so it adds no undo step.
  EXPECT_FALSE(store->canUndo());

  // Neither this store nor a later one on the take asks again.
  runTask(store->ensurePeaks());
  // A new store reads the saved peaks from the file, so the one count below covers both stores.
  runTask(open()->ensurePeaks());
  EXPECT_EQ(callsOf("audioPeaks"), 1u);
}

// The bucket count is the duration divided by 200 ms, rounded up, at least 1 and at most 20000.
// For example, 201 ms gives 2, 0 and -400 give 1, 3999800 gives 19999, 3999801 gives 20000, and
// 4001000 would give 20005 but is capped at 20000.
TEST_F(StoryboardMediaTest, AsksForOneBucketPerStarted200Milliseconds) {
  struct Case {
    std::int64_t durationMs;
    std::int64_t buckets;
  };
  const Case cases[] = {{0, 1},    {1, 1},           {200, 1},         {201, 2},
                        {-400, 1}, {3999800, 19999}, {3999801, 20000}, {4001000, 20000}};
  for (const Case& c : cases) {
    // Only the take's duration changes between cases; the single segment is the same for each.
    core::Sidecar take = takeOf({{0, 100}}, c.durationMs);
    take.extra.erase("peaks");
    writeTake(take);
    // An empty reply is enough here, since only the request's arguments are checked.
    const Value arguments = ensurePeaksAnswering(open(), Value(ValueList{}));
    EXPECT_EQ(arguments, Value(ValueMap{{"path", folder() + "/Take.mp4"},
                                        {"buckets", Value::integer(c.buckets)}}))
        << c.durationMs;
  }
}

TEST_F(StoryboardMediaTest, ATakeWithPeaksAsksForNothing) {
  writeTake(takeOf({{0, 60000}}));
  auto store = open();
  runTask(store->ensurePeaks());
  // The stored values are used as they stand, including -0.0, with no host call.
  EXPECT_THAT(store->peaks(), ElementsAre(1.0, 0.25, -0.0, 0.0));
  // peaksRequested stays false when the take already had peaks, as no request was sent.
  EXPECT_FALSE(store->peaksRequested());
  EXPECT_TRUE(captureHost.log().empty());
}

// An error reply leaves the peaks empty and sets no user error. peaksRequested still becomes true,
// and that stops a second request from this store.
TEST_F(StoryboardMediaTest, FailedPeaksAreDroppedSilentlyAndNotAskedForAgain) {
  auto store = open();
  auto task = store->ensurePeaks();
  if (auto call = captureHost.expectCall("audioPeaks"))
    call->result.error("peaks_failed", "no audio");
  runTask(std::move(task));
  EXPECT_TRUE(store->peaks().empty());
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_TRUE(store->peaksRequested());
  runTask(store->ensurePeaks());
  EXPECT_EQ(callsOf("audioPeaks"), 1u);
}

// A reply containing NaN is dropped entirely, not just the bad value, so the saved file stays
// writable.
TEST_F(StoryboardMediaTest, PeaksThatCannotBeWrittenAreNotKept) {
  // Such a value could never be saved, and with it no later edit of the take.
  auto store = open();
  ensurePeaksAnswering(store, Value(ValueList{0.5, std::nan("")}));
  EXPECT_TRUE(store->peaks().empty());
  // The playhead starts at 0, the start of the only segment, so this split fails. The later split
  // at 3000 succeeds and clears that error.
  store->splitHere();
  store->setPlayhead(3000);
  store->splitHere();
  EXPECT_EQ(store->error(), std::nullopt);
  // Reading the file back shows the successful split was saved despite the peaks reply.
  EXPECT_EQ(core::SidecarEditor::read(sidecarPath()).segments.size(), 2u);
}

// Frames are cached by media path and by source time rounded down to a 500 ms step. The playhead
// at 1234 in seg_01, which plays source 0..5000, asks for atMs 1000. The playhead at 1499 and a
// segment starting at source 1000 fall in the same step and reuse that frame.
TEST_F(StoryboardMediaTest, FramesShareOneCacheEntryPerHalfSecondOfEachMedia) {
  core::Sidecar take = takeOf({{0, 5000}, {2000, 4000}});
  take.segments[1].extra[core::kSourceFileKey] = "Other.mp4";
  writeTake(take);
  auto store = open();

  store->setPlayhead(1234);
  auto first = store->frameAtPlayhead();
  if (auto call = captureHost.expectCall("thumbnail")) {
    EXPECT_EQ(call->arguments,
              Value(ValueMap{{"path", folder() + "/Take.mp4"}, {"atMs", 1000}, {"maxWidth", 480}}));
    call->result.success(image(1));
  }
  // runTask gives the finished task's value, here the image the host returned.
  EXPECT_EQ(runTask(std::move(first)), image(1));
  store->setPlayhead(1499);
  EXPECT_EQ(runTask(store->frameAtPlayhead()), image(1));
  EXPECT_EQ(runTask(store->segmentThumb(segmentAt(1000))), image(1));
  EXPECT_EQ(callsOf("thumbnail"), 1u);

  // The same step of another take's media is another frame; the playhead in the second
  // segment (output 6234) is at 3234 of that media.
  store->setPlayhead(6234);
  auto other = store->frameAtPlayhead();
  if (auto call = captureHost.expectCall("thumbnail")) {
    EXPECT_EQ(
        call->arguments,
        Value(ValueMap{{"path", folder() + "/Other.mp4"}, {"atMs", 3000}, {"maxWidth", 480}}));
    call->result.success(image(2));
  }
  EXPECT_EQ(runTask(std::move(other)), image(2));

  // Steps round towards minus infinity.
  auto before = store->segmentThumb(segmentAt(-1, "Other.mp4"));
  if (auto call = captureHost.expectCall("thumbnail")) {
    EXPECT_EQ(
        call->arguments,
        Value(ValueMap{{"path", folder() + "/Other.mp4"}, {"atMs", -500}, {"maxWidth", 480}}));
    call->result.success(image(3));
  }
  EXPECT_EQ(runTask(std::move(before)), image(3));
}

// The cache holds 240 frames and evicts them in the order they were inserted; using a held frame
// does not move it.
TEST_F(StoryboardMediaTest, TheCacheDropsTheOldestInsertedFrameBeyond240) {
  // replyAlways answers every thumbnail call, so no expectCall is needed in the loop.
  captureHost.replyAlways("thumbnail", Value(image(0)));
  auto store = open();
  // Steps 0..240 are 241 distinct frames, one more than the cache holds, so step 0 is evicted.
  for (std::int64_t step = 0; step <= 240; ++step)
    runTask(store->segmentThumb(segmentAt(step * 500)));
  EXPECT_EQ(callsOf("thumbnail"), 241u);

  runTask(store->segmentThumb(segmentAt(1 * 500)));  // still held, and not moved by the use
  EXPECT_EQ(callsOf("thumbnail"), 241u);
  // Fetching step 0 again inserts it and evicts step 1, now the oldest entry.
  runTask(store->segmentThumb(segmentAt(0)));  // the first was dropped; asking again drops step 1
  EXPECT_EQ(callsOf("thumbnail"), 242u);
  runTask(store->segmentThumb(segmentAt(240 * 500)));
  EXPECT_EQ(callsOf("thumbnail"), 242u);
  // Step 1 was evicted by the previous fetch, so this is a new host call.
  runTask(store->segmentThumb(segmentAt(1 * 500)));
  EXPECT_EQ(callsOf("thumbnail"), 243u);
}

// A failed frame gives nothing, sets the store's error and notifies listeners once. The failure is
// cached for its step: 2100 and 2400 both fall in step 2000, so the second lookup sends no call
// and sends no notification. 2500 starts a new step.
TEST_F(StoryboardMediaTest, AFailedFrameIsShownOnceAndKeptAsNothing) {
  auto store = open();
  int notified = 0;
  store->addListener([&] { ++notified; });
  auto task = store->segmentThumb(segmentAt(2100));
  if (auto call = captureHost.expectCall("thumbnail"))
    call->result.error("thumb_failed", "bad file");
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  // The host error is shown as PlatformException(code, message, null, null).
  EXPECT_EQ(store->error(),
            core::UserMessage("PlatformException(thumb_failed, bad file, null, null)"));
  EXPECT_EQ(notified, 1);

  EXPECT_EQ(runTask(store->segmentThumb(segmentAt(2400))), std::nullopt);
  EXPECT_EQ(callsOf("thumbnail"), 1u);
  EXPECT_EQ(notified, 1);
  // Another frame is asked for.
  captureHost.replyAlways("thumbnail", Value(image(4)));
  EXPECT_EQ(runTask(store->segmentThumb(segmentAt(2500))), image(4));
}

TEST_F(StoryboardMediaTest, AnEmptyCutHasNoFrameAtThePlayhead) {
  // A take with no segments has nothing at the playhead, so no host call is sent.
  core::Sidecar take = takeOf({});
  writeTake(take);
  auto store = open();
  EXPECT_EQ(runTask(store->frameAtPlayhead()), std::nullopt);
  EXPECT_TRUE(captureHost.log().empty());
}

// Bin thumbnails are fetched at the item's exact inMs (1234, not step 1000), and every request
// goes to the host. A failure gives nothing and leaves the store's error unset.
TEST_F(StoryboardMediaTest, BinFramesAreNeitherCachedNorReported) {
  auto store = open();
  const BinSegment item{.mediaPath = "/takes/Other.mp4", .inMs = 1234, .outMs = 5000};
  captureHost.replyAlways("thumbnail", Value(image(5)));
  EXPECT_EQ(runTask(store->binThumb(item)), image(5));
  EXPECT_EQ(runTask(store->binThumb(item)), image(5));
  EXPECT_EQ(callsOf("thumbnail"), 2u);

  // With automatic replies off, the next call has to be caught and answered by hand.
  captureHost.stopReplyingAlways("thumbnail");
  auto task = store->binThumb(item);
  if (auto call = captureHost.expectCall("thumbnail")) {
    EXPECT_EQ(call->arguments,
              Value(ValueMap{{"path", "/takes/Other.mp4"}, {"atMs", 1234}, {"maxWidth", 480}}));
    call->result.error("thumb_failed", "gone");
  }
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  EXPECT_EQ(store->error(), std::nullopt);
}

// Adds helpers that place other takes next to the opened one, with chosen ages.
class StoryboardBinTest : public StoryboardMediaTest {
 protected:
  // Writes a sibling take's project file (or `text` as it stands) and dates it `age` seconds
  // back.
  void writeSibling(const std::string& name, const core::Sidecar& take, int age) {
    // Writing through SidecarEditor gives a readable take file; writeSiblingText is used for
    // deliberately malformed ones.
    core::SidecarEditor::write(folder() + "/" + name, take);
    dateBack(name, age);
  }
  void writeSiblingText(const std::string& name, const std::string& text, int age) {
    base::writeFileAtomically(folder() + "/" + name, text);
    dateBack(name, age);
  }
  void dateBack(const std::string& name, int age) {
    // The modification time is set `age` seconds before now, so a larger age makes the file older
    // in the bin's ordering.
    fs::last_write_time(folder() + "/" + name,
                        fs::file_time_type::clock::now() - std::chrono::seconds(age));
  }

  // A take of `spans` whose media is `file`.
  static core::Sidecar sibling(const std::string& file,
                               const std::vector<std::pair<std::int64_t, std::int64_t>>& spans,
                               std::int64_t durationMs) {
    core::Sidecar take = takeOf(spans, durationMs);
    // Each sibling names its own media, so the bin entries can be told apart by path.
    take.file = file;
    return take;
  }
};

// The bin looks at the six newest other take files, counting unreadable ones, ones with an unknown
// id in their order and ones with an empty order; such takes add nothing. Seventh is the seventh
// newest and is left out. Each take adds at most its first four kept segments in play order. A
// segment's title falls back to the take's title, then to the media file name.
TEST_F(StoryboardBinTest, OffersTheFirstKeptSegmentsOfTheSixNewestOtherTakes) {
  core::Sidecar titled = sibling("Titled.mp4", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, 9000);
  titled.aiTitle = "Titled take";
  titled.order = {"seg_05", "seg_04", "seg_03", "seg_02", "seg_01"};
  titled.segments[2].title = "Named";
  core::Sidecar unknown = sibling("Unknown.mp4", {{0, 1000}}, 1000);
  // An unknown id in the order makes the whole take add nothing, even its valid seg_01.
  unknown.order.push_back("ghost");
  core::Sidecar empty = sibling("Empty.mp4", {{0, 1000}}, 1000);
  empty.order.clear();

  // The newest sibling cannot be parsed, but it still uses one of the six places.
  writeSiblingText("Broken.quorvane.json", "{", 10);
  writeSibling("Titled.quorvane.json", titled, 20);
  writeSibling("Unknown.quorvane.json", unknown, 30);
  writeSibling("Plain.quorvane.json", sibling("Plain.mp4", {{500, 1500}}, 7000), 40);
  writeSibling("Empty.quorvane.json", empty, 50);
  writeSibling("Fifth.quorvane.json", sibling("Fifth.mp4", {{0, 800}}, 800), 60);
  writeSibling("Seventh.quorvane.json", sibling("Seventh.mp4", {{0, 900}}, 900), 70);
  // A directory with a take file's name is not read as a take; notes.txt has another suffix and is
  // ignored too.
  fs::create_directory(folder() + "/Folder.quorvane.json");
  base::writeFileAtomically(folder() + "/notes.txt", "not a take");

  auto store = open();
  int notified = 0;
  store->addListener([&] { ++notified; });
  // A scan ends with a single listener notification.
  runTask(store->scanBin());

  const std::string titledMedia = folder() + "/Titled.mp4";
  EXPECT_THAT(
      store->bin(),
      ElementsAre(BinSegment{titledMedia, 9000, "Titled take", "Titled take", 4, 5},
                  BinSegment{titledMedia, 9000, "Titled take", "Titled take", 3, 4},
                  BinSegment{titledMedia, 9000, "Named", "Titled take", 2, 3},
                  BinSegment{titledMedia, 9000, "Titled take", "Titled take", 1, 2},
                  BinSegment{folder() + "/Plain.mp4", 7000, "Plain.mp4", "Plain.mp4", 500, 1500},
                  BinSegment{folder() + "/Fifth.mp4", 800, "Fifth.mp4", "Fifth.mp4", 0, 800}));
  EXPECT_EQ(notified, 1);
}

TEST_F(StoryboardBinTest, AFolderThatIsGoneGivesAnEmptyBin) {
  const std::string takes = folder() + "/takes";
  fs::create_directory(takes);
  core::SidecarEditor::write(takes + "/Mine.quorvane.json", takeOf({{0, 1000}}));
  core::SidecarEditor::write(takes + "/Other.quorvane.json",
                             sibling("Other.mp4", {{0, 1000}}, 1000));
  // The store is created directly because its take lives in a subfolder rather than in the
  // fixture's path.
  auto store =
      StoryboardStore::create(capture, takes + "/Mine.quorvane.json",
                              std::make_shared<core::MethodChannelPlayer>(*messengers.app));
  runTask(store->scanBin());
  // The only other take in the subfolder adds its one kept segment.
  EXPECT_EQ(store->bin().size(), 1u);
  fs::remove_all(takes);
  // Scanning a folder that no longer exists gives an empty bin instead of failing.
  runTask(store->scanBin());
  EXPECT_TRUE(store->bin().empty());
}

}  // namespace

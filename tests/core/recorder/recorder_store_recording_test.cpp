/*
 * Tests for the recorder store's recording lifecycle: take naming, starting, pausing and resuming,
 * scrapping the last ten seconds, stopping and the project file the stop writes, failures the host
 * reports, recovery of leftover parts, the drawing sheet and the hot keys. Every fixture test
 * begins idle with display 1 selected. The test plays the host, answering each call the store
 * makes in the order it arrives, and moves time with the fake clock. The clock's wall time starts
 * at 18:40:09.250 UTC, so with the zone three hours east a take started at once is named for
 * 21.40.09. Assertions read the store's state and the files in the temporary recordings folder.
 */
#include "core/recorder/recorder_store.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/recorder/take_name.h"
#include "tests/core/recorder/recorder_store_fixture.h"

namespace {

using core::UserMessage;
using core::UserMessageCode;
using engine::Value;
using engine::ValueMap;
using testing::ElementsAre;
using testing_support::keysOf;
using testing_support::runTask;
using namespace std::chrono;
using namespace std::chrono_literals;

class RecorderRecordingTest : public testing_support::RecorderStoreTest {
 protected:
  // Calls initialise here, so every test starts from the standing replies: screen and mic granted,
  // idle, display 1 selected.
  RecorderRecordingTest() { initialise(); }

  // Gives the file names, not full paths, of the project files in the recordings folder. Tests use
  // only the count, so the order directory_iterator yields does not matter.
  std::vector<std::string> sidecarsOnDisk() const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing, which
    // is what a test expects when a stop wrote nothing.
    for (const auto& entry :
         std::filesystem::directory_iterator(home.recordingsFolder(), error)) {
      if (entry.path().string().ends_with(".quorvane.json")) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }
};

TEST(TakeName, IsTheLocalTimeOfTheStart) {
  const testing_support::EnvironmentVariable zone("TZ", "XST-3");
  struct Case {
    system_clock::time_point utc;
    const char* expected;
  };
  // The third case crosses the year at 22:00 UTC. The fourth lands exactly on local midnight.
  const Case cases[] = {
      {sys_days{2026y / 3 / 7} + 6h + 5min + 2s, "Brevanta 2026-03-07 at 09.05.02"},
      {sys_days{2026y / 12 / 1} + 18h + 40min + 9s + 999ms, "Brevanta 2026-12-01 at 21.40.09"},
      {sys_days{2026y / 12 / 31} + 22h, "Brevanta 2027-01-01 at 01.00.00"},
      {sys_days{2026y / 1 / 1} + 21h, "Brevanta 2026-01-02 at 00.00.00"},
  };
  // The second case has 999 ms, yet the name reads 09 seconds: the milliseconds are dropped, not
  // rounded.
  for (const auto& [utc, expected] : cases) EXPECT_EQ(core::takeBaseName(utc), expected);
}

TEST_F(RecorderRecordingTest, StartSendsTheTakePathSwitchesAndPreferences) {
  host.replyAlways("permissions", testing_support::grants(true, false, false));
  // Granting only the screen makes the start send mic false, though the microphone preference is
  // on.
  initialise();  // microphone on but not granted
  prefs->overrideMicDeviceId("usb-1");
  // The name comes from the wall time 18:40:09.250 UTC plus three hours, which gives 21.40.09.
  const Value arguments = start();
  EXPECT_EQ(arguments, Value(ValueMap{{"kind", "display"},
                                      {"id", 1},
                                      {"mic", false},
                                      {"systemAudio", true},
                                      {"path", takePath("Brevanta 2026-12-01 at 21.40.09.mp4")},
                                      {"micDevice", "usb-1"},
                                      {"maxEdge", 1920},
                                      {"fps", 30}}));
  // Start creates the recordings folder when it is missing.
  EXPECT_TRUE(std::filesystem::is_directory(home.recordingsFolder()));
  EXPECT_EQ(store->phase(), Phase::recording);
  EXPECT_TRUE(store->tickerRunning());
  // Clean desktop is off by default, so the start sends no cleanDesktop call before "start".
  EXPECT_EQ(callsOf("cleanDesktop"), 0u);
}

TEST_F(RecorderRecordingTest, ATakeNameInUseGetsANumber) {
  struct Case {
    std::vector<const char*> existing;
    const char* expected;
  };
  // The first case collides with the plain .mp4. The second has the sidecar for the bare name and
  // a part file carrying (2), so both names count as taken and the start moves on to (3).
  const Case cases[] = {
      {{"Brevanta 2026-12-01 at 21.40.09.mp4"}, "Brevanta 2026-12-01 at 21.40.09 (2).mp4"},
      {{"Brevanta 2026-12-01 at 21.40.09.quorvane.json",
        "Brevanta 2026-12-01 at 21.40.09 (2).recording-part-0.mp4"},
       "Brevanta 2026-12-01 at 21.40.09 (3).mp4"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh folder, so names left by the previous case's stop cannot change the
    // number.
    std::filesystem::remove_all(home.recordingsFolder());
    std::filesystem::create_directories(home.recordingsFolder());
    for (const char* name : c.existing) base::writeFileAtomically(takePath(name), "taken");
    const Value arguments = start();
    EXPECT_EQ(pathOf(arguments), takePath(c.expected));
    // Stopping returns the store to idle, so the next case's start is accepted.
    stop(pathOf(arguments), 1000);
  }
}

TEST_F(RecorderRecordingTest, OnlyOneOfTwoStartsReachesTheHost) {
  // Runs once without and once with clean desktop. With it on, the palette's start also sends
  // cleanDesktop before "start", and the second start must still not get through.
  for (const bool cleanDesktop : {false, true}) {
    SCOPED_TRACE(cleanDesktop ? "with clean desktop" : "without clean desktop");
    prefs->overrideCleanDesktop(cleanDesktop);
    const std::size_t startsBefore = callsOf("start");
    auto palette = store->startRecording();
    // The hot key arrives while the first start waits for its host reply, so it is a third attempt
    // to start during the same wait.
    host.callApplication("hotkeyToggle");  // the hot key while the palette's start waits
    auto second = store->startRecording();
    // Answers whatever arrives, so a second start would be seen, not waited for.
    std::string path;
    // Drains events before each check of the pending calls, so a call queued after an answer is
    // seen on the next pass. The loop ends only once nothing is pending.
    for (testing_support::drainEvents(); !host.pending().empty(); testing_support::drainEvents()) {
      auto call = std::move(host.pending().front());
      host.pending().pop_front();
      if (call.method == "start") path = pathOf(call.arguments);
      call.result.success();
    }
    runTask(std::move(palette));
    runTask(std::move(second));
    // Exactly one "start" more than before, whichever of the three attempts sent it.
    EXPECT_EQ(callsOf("start"), startsBefore + 1);
    EXPECT_EQ(store->phase(), Phase::recording);
    stop(path, 1000);
  }
}

TEST_F(RecorderRecordingTest, AFailedStartStaysIdleAndSwitchesACleanDesktopBackOff) {
  prefs->overrideCleanDesktop(true);
  auto task = store->startRecording();
  // With clean desktop on, the desktop is cleaned before "start" is sent.
  EXPECT_EQ(answer("cleanDesktop"), Value(ValueMap{{"on", true}}));
  fail("start", "start_failed", "A recording is already running.");
  // After "start" fails, the store asks the host to show the desktop again before the task ends.
  EXPECT_EQ(answer("cleanDesktop"), Value(ValueMap{{"on", false}}));
  runTask(std::move(task));
  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_FALSE(store->starting());
  EXPECT_FALSE(store->tickerRunning());
  // The error text has the form of a PlatformException's toString, with null details and stack
  // trace.
  EXPECT_EQ(store->error()->toString(),
            "PlatformException(start_failed, A recording is already running., null, null)");

  // The next start goes ahead and clears the error.
  prefs->overrideCleanDesktop(false);
  // Clean desktop is off here, so start() has only "start" to answer.
  start();
  EXPECT_EQ(store->phase(), Phase::recording);
  EXPECT_EQ(store->error(), std::nullopt);
}

TEST_F(RecorderRecordingTest, PauseMarksAndScrapsFollowTheMonotonicClock) {
  start();
  EXPECT_EQ(store->recordedMs(), 0);
  // With 0 ms recorded there is nothing to scrap: no scrap is added and no notice is shown.
  store->scrapLast10();  // nothing recorded yet
  EXPECT_TRUE(store->scraps().empty());
  EXPECT_EQ(store->notice(), std::nullopt);

  clock.advance(4300ms);
  // Moving the wall clock back two hours leaves the recorded time at 4300 ms, because recorded
  // time follows the monotonic clock.
  clock.setWall(clock.now() - hours(2));  // the wall clock jumping back changes nothing
  store->scrapLast10();
  // The notice counts whole seconds: 4300 ms is reported as 4.
  EXPECT_EQ(store->notice(), UserMessage(UserMessageCode::scrapped, 4));

  clock.advance(7500ms);  // 11800 ms recorded when the pause is sent
  auto pause = store->pauseToggle();
  auto call = host.expectCall("pause");
  // The pause mark is taken when the host acknowledges, so 11800 + 200 = 12000 ms.
  clock.advance(200ms);  // the host acknowledges 200 ms later
  call->result.success();
  runTask(std::move(pause));
  EXPECT_TRUE(store->paused());
  EXPECT_FALSE(store->tickerRunning());
  EXPECT_EQ(store->elapsed(), 12000ms);

  clock.advance(60s);  // paused time is not recorded
  // Scraps measure recorded time only. Ten seconds before the 12000 ms mark gives 2000 to 12000,
  // and the 60 s of pause add nothing.
  store->scrapLast10();  // the ten seconds before the pause
  EXPECT_EQ(store->notice(), UserMessage(UserMessageCode::scrapped, 10));
  pauseToggle("resume");
  EXPECT_FALSE(store->paused());
  EXPECT_TRUE(store->tickerRunning());
  clock.advance(1234ms);
  store->onTick();
  // Resumed at 12000 recorded. The tick after 1234 ms gives 13234.
  EXPECT_EQ(store->elapsed(), 13234ms);

  // One pause mark, at 12000. The resume adds none.
  EXPECT_THAT(store->pauseMarks(), ElementsAre(12000));
  ASSERT_EQ(store->scraps().size(), 2u);
  // The two scraps overlap (0–4300 and 2000–12000) and are kept as separate entries, in the order
  // they were made.
  EXPECT_EQ(store->scraps()[0].fromMs, 0);
  EXPECT_EQ(store->scraps()[0].toMs, 4300);
  EXPECT_EQ(store->scraps()[1].fromMs, 2000);
  EXPECT_EQ(store->scraps()[1].toMs, 12000);
}

TEST_F(RecorderRecordingTest, AFailedPauseLeavesTheStorePausedAsTheHostIs) {
  start();
  clock.advance(3000ms);
  auto pause = store->pauseToggle();
  // A failed "pause" still leaves the store paused, with its mark at 3000 and the ticker stopped,
  // on the view that the host is paused too.
  fail("pause", "pause_failed", "The recording output failed.");
  runTask(std::move(pause));
  EXPECT_TRUE(store->paused());
  EXPECT_FALSE(store->tickerRunning());
  EXPECT_THAT(store->pauseMarks(), ElementsAre(3000));
  EXPECT_EQ(store->error()->toString(),
            "PlatformException(pause_failed, The recording output failed., null, null)");

  clock.advance(3000ms);
  auto resume = store->pauseToggle();
  fail("resume", "resume_failed", "Not recording.");
  runTask(std::move(resume));
  // A failed resume keeps the store paused. The 3000 ms advanced while paused are not counted, so
  // recordedMs stays 3000 and no mark is added.
  EXPECT_TRUE(store->paused());
  EXPECT_EQ(store->recordedMs(), 3000);
  EXPECT_THAT(store->pauseMarks(), ElementsAre(3000));
}

TEST_F(RecorderRecordingTest, APauseAnsweredAfterItsRecordingEndedChangesNothing) {
  const std::string path = pathOf(start());
  auto pause = store->pauseToggle();
  auto pending = host.expectCall("pause");
  // The stop begins while "pause" is still unanswered.
  auto stopping = store->stopRecording();
  answer("stop", Value(ValueMap{{"path", path}, {"durationMs", 500}, {"width", 8},
                                {"height", 8}}));
  runTask(std::move(stopping));
  // The pause reply arrives after the take was saved and the store went idle. It must not mark the
  // store paused or add a mark.
  pending->result.success();
  runTask(std::move(pause));
  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_FALSE(store->paused());
  EXPECT_TRUE(store->pauseMarks().empty());
}

TEST_F(RecorderRecordingTest, StopWritesTheFirstProjectFile) {
  // Selecting the window makes the project file's capture read "window".
  store->select(core::CaptureSource{"window", 77, "Terminal", std::nullopt});
  const std::string path = pathOf(start());
  // Recorded timeline: pause at 12000; 5000 paused and not counted; 16300 at the scrap; pause at
  // 20000; 2000 paused; 25000 at the stop.
  clock.advance(12000ms);
  pauseToggle("pause");
  clock.advance(5000ms);
  pauseToggle("resume");
  clock.advance(4300ms);
  // The scrap covers the ten recorded seconds before 16300, so 6300 to 16300. That range crosses
  // the pause at 12000.
  store->scrapLast10();
  clock.advance(3700ms);
  pauseToggle("pause");
  clock.advance(2000ms);
  pauseToggle("resume");
  clock.advance(5000ms);
  // The host reports 25000 ms, which matches the recorded time.
  stop(path, 25000);

  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_EQ(store->lastSavedPath(), path);
  EXPECT_FALSE(store->tickerRunning());
  EXPECT_EQ(store->notice(), std::nullopt);
  // Segments are cut at the pause marks 12000 and 20000 and at the scrap's ends 6300 and 16300.
  // Both pieces inside the scrap are deleted, and order lists only the kept ones. createdAt is the
  // wall clock at the stop: 18:40:09.250 plus 32 s of advances (including paused time) gives
  // 18:40:41.250Z in UTC, while the name keeps the local time of the start.
  EXPECT_EQ(base::readFile(takePath("Brevanta 2026-12-01 at 21.40.09.quorvane.json")),
            R"({
  "specVersion": "0.2",
  "generator": "brevanta/0.1.0",
  "media": {
    "file": "Brevanta 2026-12-01 at 21.40.09.mp4",
    "durationMs": 25000
  },
  "segments": [
    {
      "id": "seg_01",
      "sourceInMs": 0,
      "sourceOutMs": 6300,
      "state": "kept",
      "title": null
    },
    {
      "id": "seg_02",
      "sourceInMs": 6300,
      "sourceOutMs": 12000,
      "state": "deleted",
      "title": null
    },
    {
      "id": "seg_03",
      "sourceInMs": 12000,
      "sourceOutMs": 16300,
      "state": "deleted",
      "title": null
    },
    {
      "id": "seg_04",
      "sourceInMs": 16300,
      "sourceOutMs": 20000,
      "state": "kept",
      "title": null
    },
    {
      "id": "seg_05",
      "sourceInMs": 20000,
      "sourceOutMs": 25000,
      "state": "kept",
      "title": null
    }
  ],
  "order": [
    "seg_01",
    "seg_04",
    "seg_05"
  ],
  "transcript": {
    "cues": []
  },
  "chapters": [],
  "ai": {
    "title": null
  },
  "createdAt": "2026-12-01T18:40:41.250Z",
  "recording": {
    "capture": "window",
    "video": {
      "width": 1920,
      "height": 1080
    },
    "pauses": [
      {
        "atMs": 12000
      },
      {
        "atMs": 20000
      }
    ],
    "scraps": [
      {
        "fromMs": 6300,
        "toMs": 16300,
        "reason": "scrap-last-10"
      }
    ]
  }
})");
}

TEST_F(RecorderRecordingTest, ATakeStoppedWithoutASelectedSourceRecordsScreen) {
  const std::string path = pathOf(start());
  // The refresh returns no sources during the take, which clears the selection before the stop.
  host.replyAlways("listSources", Value(engine::ValueList{}));
  runTask(store->refreshSources());
  ASSERT_EQ(store->selectedSource(), std::nullopt);
  stop(path, 1000);
  const base::Json sidecar =
      base::parseJson(base::readFile(takePath("Brevanta 2026-12-01 at 21.40.09.quorvane.json")));
  // With no source selected, the capture kind written is "screen".
  EXPECT_EQ(sidecar["recording"]["capture"], "screen");
}

TEST_F(RecorderRecordingTest, AFailedStopWritesNoProjectFileAndLeavesNoSavedPath) {
  prefs->overrideCleanDesktop(true);
  auto starting = store->startRecording();
  answer("cleanDesktop");
  answer("start");
  runTask(std::move(starting));
  clock.advance(2000ms);
  store->scrapLast10();

  auto stopping = store->stopRecording();
  // The store is in saving as soon as the stop is sent, before the host replies.
  EXPECT_EQ(store->phase(), Phase::saving);
  EXPECT_EQ(store->notice(), std::nullopt);
  fail("stop", "stop_failed", "Recording file was not written.");
  // After a failed stop, the clean desktop is switched off again as well.
  EXPECT_EQ(answer("cleanDesktop"), Value(ValueMap{{"on", false}}));
  runTask(std::move(stopping));
  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_EQ(store->lastSavedPath(), std::nullopt);
  EXPECT_EQ(store->error()->toString(),
            "PlatformException(stop_failed, Recording file was not written., null, null)");
  EXPECT_TRUE(sidecarsOnDisk().empty());
  // The scraps stay in the store after the failed stop. Only the next start clears them.
  EXPECT_EQ(store->scraps().size(), 1u);  // kept until the next start
}

TEST_F(RecorderRecordingTest, AFailedWriteKeepsTheErrorAndNoSavedPath) {
  const std::string path = pathOf(start());
  // A folder where the project file belongs cannot be replaced.
  std::filesystem::create_directories(takePath("Brevanta 2026-12-01 at 21.40.09.quorvane.json/x"));
  stop(path, 1000);
  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_EQ(store->lastSavedPath(), std::nullopt);
  // The write failure becomes the store's error, and no saved path is reported.
  EXPECT_NE(store->error(), std::nullopt);
}

// The host stopped capturing because a part could not be written: the store saves what was
// written, and its error says why, whether or not the take could be made.
TEST_F(RecorderRecordingTest, AFailedWriteStopsTheRecordingAndKeepsItsCause) {
  const std::string cause =
      "Cannot write '/v/Brevanta/take.recording-part-0.mp4': No space left on device";
  // Each pass starts from an empty folder, so the sidecar count covers only that pass's take.
  for (const bool takeMade : {true, false}) {
    SCOPED_TRACE(takeMade ? "take made" : "stop failed");
    std::filesystem::remove_all(home.recordingsFolder());
    const std::string path = pathOf(start());
    clock.advance(4000ms);
    // The host's failure report alone makes the store send "stop". The test never calls
    // stopRecording.
    host.callApplication("recordingFailed", Value(ValueMap{{"message", cause}}));
    auto call = host.expectCall("stop");
    ASSERT_TRUE(call);
    EXPECT_EQ(store->phase(), Phase::saving);
    if (takeMade) {
      call->result.success(Value(ValueMap{{"path", path}, {"durationMs", 3900}, {"width", 8},
                                          {"height", 8}}));
    } else {
      // Whether the stop's reply succeeds or fails, the error shown is the cause from
      // recordingFailed, not the stop's own message.
      call->result.error("stop_failed", "Cannot write '.take.mp4.part': No space left on device");
    }
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return store->phase() == Phase::idle; }));
    EXPECT_EQ(store->error(), UserMessage(cause));
    EXPECT_EQ(store->lastSavedPath(), takeMade ? std::optional(path) : std::nullopt);
    EXPECT_EQ(sidecarsOnDisk().size(), takeMade ? 1u : 0u);
  }
  // Once idle, a late report changes nothing.
  auto before = store->error();
  host.callApplication("recordingFailed", Value(ValueMap{{"message", "late"}}));
  testing_support::drainEvents();
  EXPECT_EQ(store->error(), before);
  // One stop per pass, two in all. The late report sent while idle added none.
  EXPECT_EQ(callsOf("stop"), 2u);
}

// The recorded window closed: the take ends there as if stopped, is saved with its project
// file and said on the palette; the user's own stop then has nothing left to stop, and the
// next start clears the notice.
TEST_F(RecorderRecordingTest, AClosedWindowEndsTheTakeThereAndSaysSo) {
  const std::string path = pathOf(start());
  clock.advance(4100ms);
  // The window_closed code makes this a notice, not an error, and the take is saved like a normal
  // stop.
  host.callApplication("recordingFailed",
                       Value(ValueMap{{"code", "window_closed"},
                                      {"message", "The recorded window closed, so the take ended there."}}));
  auto call = host.expectCall("stop");
  ASSERT_TRUE(call);
  // The ticker is already stopped while the stop is still unanswered.
  EXPECT_FALSE(store->tickerRunning()) << "the timer stops with the take";
  call->result.success(Value(ValueMap{{"path", path}, {"durationMs", 4100}, {"width", 400},
                                      {"height", 300}}));
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    return store->phase() == Phase::idle && store->notice().has_value();
  }));
  EXPECT_EQ(store->notice(), UserMessage(UserMessageCode::windowClosed));
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_EQ(store->lastSavedPath(), path);
  EXPECT_EQ(sidecarsOnDisk().size(), 1u);

  // The stop the user then asks for sends nothing and sets no error, because the take has already
  // ended.
  runTask(store->stopRecording());
  EXPECT_EQ(callsOf("stop"), 1u) << "nothing is left to stop";
  EXPECT_EQ(store->error(), std::nullopt);

  start();
  // The next start clears both the notice and the saved path of the previous take.
  EXPECT_EQ(store->notice(), std::nullopt);
  EXPECT_EQ(store->lastSavedPath(), std::nullopt);
}

// The host records on without the microphone, which is gone: the palette says so while the
// take goes on; the next start clears it, and a late report after the stop changes nothing.
TEST_F(RecorderRecordingTest, ALostMicrophoneIsToldWhileTheTakeGoesOn) {
  const std::string path = pathOf(start());
  host.callApplication("microphoneLost");
  // The report is handled asynchronously, so events are processed until the error appears.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return store->error().has_value(); }));
  EXPECT_EQ(store->error(), UserMessage(UserMessageCode::microphoneLost));
  EXPECT_EQ(store->phase(), Phase::recording);
  // A lost microphone does not stop the take.
  EXPECT_EQ(callsOf("stop"), 0u);

  stop(path, 1000);
  clock.advance(1000ms);
  const std::string next = pathOf(start());
  EXPECT_EQ(store->error(), std::nullopt);
  auto stopping = store->stopRecording();
  auto stopped = host.expectCall("stop");
  ASSERT_TRUE(stopped);
  // This report arrives while the store is saving. It sets no error, because the store reacts only
  // while recording.
  host.callApplication("microphoneLost");
  testing_support::drainEvents();
  EXPECT_EQ(store->phase(), Phase::saving);
  stopped->result.success(Value(ValueMap{{"path", next}, {"durationMs", 1000}, {"width", 8},
                                         {"height", 8}}));
  runTask(std::move(stopping));
  EXPECT_EQ(store->error(), std::nullopt) << "only a running recording is told";
}

TEST_F(RecorderRecordingTest, RecoveredTakesGetTheirFirstProjectFile) {
  const std::string recovered = takePath("Brevanta 2026-11-30 at 08.00.00.mp4");
  const std::string alreadyDescribed = takePath("Brevanta 2026-11-30 at 09.00.00.mp4");
  std::filesystem::create_directories(home.recordingsFolder());
  // A project file already exists for the second take, so recovery must leave it as it is.
  base::writeFileAtomically(takePath("Brevanta 2026-11-30 at 09.00.00.quorvane.json"), "{}");
  // Builds a recovered take the way "recoverParts" reports it, with the duration of each part.
  auto take = [](const std::string& path, std::int64_t durationMs, engine::ValueList parts) {
    return Value(ValueMap{{"path", path}, {"durationMs", durationMs}, {"width", 1280},
                          {"height", 720}, {"partDurationsMs", std::move(parts)}});
  };
  host.replyAlways("recoverParts",
                   Value(engine::ValueList{take(recovered, 9000, {4000, 3000, 2000}),
                                           take(alreadyDescribed, 1000, {1000})}));
  // Runs the recovery directly. The fixture's standing reply made the init-time recovery find
  // nothing.
  runTask(store->recoverLeftoverTakes());

  const base::Json sidecar = base::parseJson(
      base::readFile(takePath("Brevanta 2026-11-30 at 08.00.00.quorvane.json")));
  EXPECT_EQ(sidecar["media"], base::Json({{"file", "Brevanta 2026-11-30 at 08.00.00.mp4"},
                                          {"durationMs", 9000}}));
  // Parts of 4000, 3000 and 2000 ms give segments starting at 0, 4000 and 7000, and all are kept.
  EXPECT_EQ(sidecar["order"], base::Json::array({"seg_01", "seg_02", "seg_03"}));
  EXPECT_EQ(sidecar["segments"][1]["sourceInMs"], 4000);
  EXPECT_EQ(sidecar["segments"][2]["sourceInMs"], 7000);
  // A part boundary is written as a pause at 4000 and 7000. With no notes from this run, the
  // capture is "screen" and there are no scraps.
  EXPECT_EQ(sidecar["recording"],
            base::Json({{"capture", "screen"},
                        {"video", {{"width", 1280}, {"height", 720}}},
                        {"pauses", base::Json::array({{{"atMs", 4000}}, {{"atMs", 7000}}})},
                        {"scraps", base::Json::array()}}));
  // The existing "{}" project file is not overwritten.
  EXPECT_EQ(base::readFile(takePath("Brevanta 2026-11-30 at 09.00.00.quorvane.json")), "{}");
  EXPECT_EQ(store->error(), std::nullopt);
}

// A stop whose parts the host kept for lack of room says so, also when a write failure
// stopped the recording, and tries again: every stop has the host join what was kept, and
// a take made from them in this run gets the project file its own stop would have written.
TEST_F(RecorderRecordingTest, PartsKeptForLackOfRoomAreSaidAndJoinedLaterWithTheRecordingsNotes) {
  const std::string path = pathOf(start());
  clock.advance(4000ms);
  pauseToggle("pause");
  // The pause and resume follow each other at once, so the mark is at 4000 and no recorded time
  // passes between them.
  pauseToggle("resume");
  clock.advance(3000ms);
  // At 7000 ms recorded, the last ten seconds are clipped to 0–7000.
  store->scrapLast10();
  const std::size_t recoveriesBefore = callsOf("recoverParts");
  host.callApplication("recordingFailed",
                       Value(ValueMap{{"message", "Cannot write: No space left on device"}}));
  // The stop fails with parts_kept. That code wins over the write-failure cause as the error
  // shown.
  fail("stop", "parts_kept", "No room on the disk to join the recording's parts");
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return store->phase() == Phase::idle; }));
  // Drains once more so the "recoverParts" sent at the stop has been made before it is counted.
  testing_support::drainEvents();
  EXPECT_EQ(store->error(), UserMessage(UserMessageCode::partsKept));
  EXPECT_EQ(store->lastSavedPath(), std::nullopt);
  // Exactly one extra recovery call, made by the stop.
  EXPECT_EQ(callsOf("recoverParts"), recoveriesBefore + 1) << "tried again at the stop";
  EXPECT_TRUE(sidecarsOnDisk().empty());

  host.replyAlways("recoverParts",
                   Value(engine::ValueList{Value(ValueMap{{"path", path},
                                                          {"durationMs", 7000},
                                                          {"width", 1920},
                                                          {"height", 1080},
                                                          {"partDurationsMs", engine::ValueList{4100, 2900}}})}));
  // recoverLeftoverTakes yields the paths of the takes it made.
  EXPECT_THAT(runTask(store->recoverLeftoverTakes()), ElementsAre(path));
  const base::Json sidecar =
      base::parseJson(base::readFile(takePath("Brevanta 2026-12-01 at 21.40.09.quorvane.json")));
  EXPECT_EQ(sidecar["recording"]["capture"], "display");
  // The pause comes from the run's notes (4000), not from the part boundary (4100). The capture
  // kind and the scrap come from the same notes.
  EXPECT_EQ(sidecar["recording"]["pauses"], base::Json::array({{{"atMs", 4000}}}));
  EXPECT_EQ(sidecar["recording"]["scraps"],
            base::Json::array({{{"fromMs", 0}, {"toMs", 7000}, {"reason", "scrap-last-10"}}}));
}

TEST_F(RecorderRecordingTest, APermissionCheckDuringARecordingLeavesItRunning) {
  const std::string path = pathOf(start());
  auto request = store->requestPermissions();
  // The host asks for the screen and then the microphone, in that order.
  answer("requestScreenPermission", Value(true));
  answer("requestMicPermission", Value(true));
  runTask(std::move(request));
  EXPECT_EQ(store->phase(), Phase::recording);

  host.replyAlways("permissions", testing_support::grants(false, false, false));
  // Running init again while recording, even with everything denied, must not switch the phase to
  // needsPermission.
  initialise();
  EXPECT_EQ(store->phase(), Phase::recording);
  stop(path, 1000);
  EXPECT_EQ(store->lastSavedPath(), path);
}

// However a recording ends, the drawing sheet goes with it, before the host is asked to
// stop: nothing on screen could close it afterwards.
TEST_F(RecorderRecordingTest, DrawingEndsWithTheRecording) {
  const Value off(ValueMap{{"on", false}});
  auto draw = [&] {
    auto on = store->toggleAnnotate(true);
    answer("annotate");
    runTask(std::move(on));
    ASSERT_TRUE(store->annotating());
  };
  const Value result(ValueMap{{"path", takePath("take.mp4")}, {"durationMs", 1000}, {"width", 8},
                              {"height", 8}});

  for (const bool stopFails : {false, true}) {
    SCOPED_TRACE(stopFails ? "failed stop" : "stop");
    start();
    draw();
    auto stopping = store->stopRecording();
    // The sheet counts as closed as soon as the stop begins, before any host reply.
    EXPECT_FALSE(store->annotating());
    // "annotate" off is the first call after the stop begins, so it comes before "stop".
    EXPECT_EQ(answer("annotate"), off);
    if (stopFails) {
      fail("stop", "stop_failed", "Recording file was not written.");
    } else {
      answer("stop", result);
    }
    runTask(std::move(stopping));
  }

  // The host could not write the recording.
  start();
  draw();
  host.callApplication("recordingFailed", Value(ValueMap{{"message", "No space left on device"}}));
  // After a write-failure report, the sheet is closed before the store's own "stop" is sent.
  EXPECT_EQ(answer("annotate"), off);
  fail("stop", "stop_failed", "No space left on device");
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return store->phase() == Phase::idle; }));
  EXPECT_FALSE(store->annotating());

  // The control socket opens the sheet before it starts; a start that fails closes it.
  draw();
  auto starting = store->startRecording();
  fail("start", "start_failed", "No display.");
  // The failed start closes the sheet after its "start" fails.
  EXPECT_EQ(answer("annotate"), off);
  runTask(std::move(starting));
  EXPECT_FALSE(store->annotating());
  EXPECT_EQ(store->phase(), Phase::idle);
}

// A stop that begins while the sheet is still opening closes it once it is open.
TEST_F(RecorderRecordingTest, ASheetThatOpensAfterTheStopBeganIsClosedAgain) {
  start();
  auto on = store->toggleAnnotate(true);
  auto opening = host.expectCall("annotate");
  ASSERT_TRUE(opening);
  auto stopping = store->stopRecording();
  // The sheet's opening is answered after the stop has begun. That open reply is why a second
  // "annotate" off is sent after "stop".
  opening->result.success();
  answer("stop", Value(ValueMap{{"path", takePath("take.mp4")}, {"durationMs", 1000},
                                {"width", 8}, {"height", 8}}));
  EXPECT_EQ(answer("annotate"), Value(ValueMap{{"on", false}}));
  runTask(std::move(on));
  runTask(std::move(stopping));
  EXPECT_FALSE(store->annotating());
}

TEST_F(RecorderRecordingTest, TheToggleHotKeyStartsWhileIdleAndStopsWhileRecording) {
  // Runs the host's "hotkeyToggle" and gives the calls it led to.
  auto hotkey = [&] {
    // Records the log size first, so only the calls this hot key caused are returned.
    const std::size_t before = host.log().size();
    host.callApplication("hotkeyToggle");
    testing_support::drainEvents();
    return std::vector<std::string>(host.log().begin() + static_cast<long>(before),
                                    host.log().end());
  };

  EXPECT_THAT(hotkey(), ElementsAre("start"));
  answer("start");
  testing_support::processEventsUntil([&] { return store->phase() == Phase::recording; });
  ASSERT_EQ(store->phase(), Phase::recording);

  const std::vector<std::string> stopping = hotkey();
  EXPECT_THAT(stopping, ElementsAre("stop"));
  ASSERT_EQ(store->phase(), Phase::saving);
  // While saving, the toggle hot key sends nothing.
  EXPECT_TRUE(hotkey().empty());
  fail("stop", "stop_failed", "Recording file was not written.");
  testing_support::processEventsUntil([&] { return store->phase() == Phase::idle; });

  host.replyAlways("permissions", testing_support::grants(false, false, false));
  initialise();
  // With permissions denied, init leaves the store in needsPermission, and the hot key starts
  // nothing.
  ASSERT_EQ(store->phase(), Phase::needsPermission);
  EXPECT_TRUE(hotkey().empty());

  // While init is still checking.
  host.stopReplyingAlways("permissions");
  // A second store is created on the same channel. Its init waits on the unanswered "permissions"
  // call.
  auto checking = core::RecorderStore::create(capture, prefs, clock);
  auto init = checking->init();
  auto permissions = host.expectCall("permissions");
  // While that check is pending, the hot key leads to no call.
  EXPECT_TRUE(hotkey().empty());
  permissions->result.success(testing_support::grants(false, false, false));
  runTask(std::move(init));
}

TEST_F(RecorderRecordingTest, ThePauseAndScrapHotKeysReachTheStore) {
  start();
  clock.advance(1500ms);
  // The scrap hot key needs no host reply. At 1500 ms recorded it adds one scrap.
  host.callApplication("hotkeyScrap");
  EXPECT_EQ(store->scraps().size(), 1u);
  host.callApplication("hotkeyPause");
  answer("pause");
  testing_support::processEventsUntil([&] { return store->paused(); });
  // The pause mark is the 1500 ms recorded before the hot key.
  EXPECT_THAT(store->pauseMarks(), ElementsAre(1500));
}

}  // namespace

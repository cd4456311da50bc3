/*
 * Runs the recorder's control methods through answerControlLine against the RecorderStoreTest
 * fixture's store and stubbed host. Requests that wait on the host are started with send; the test
 * then answers or fails the named host call with answer or fail, and finish runs the task to its
 * reply. ask serves only requests that never wait on the host. Replies are compared as exact
 * lines, and side effects are checked on the store's selection and scraps, the preferences and the
 * host's call counts.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "core/control/control_line.h"
#include "core/control/control_methods.h"
#include "support/run_task.h"
#include "tests/core/recorder/recorder_store_fixture.h"

namespace {

namespace fs = std::filesystem;
using base::Json;
using engine::Value;
using engine::ValueMap;
using testing_support::runTask;
using testing_support::sourceValue;

class ControlRecorderMethodsTest : public testing_support::RecorderStoreTest {
 protected:
  // The reply to `line`, which must not wait for the host.
  std::string ask(const std::string& line) { return runTask(send(line)).value_or("no reply"); }
  // The line's handling, started; the test answers the host and then runs it to its end.
  QCoro::Task<std::optional<std::string>> send(const std::string& line) {
    // Every request shares the one table built over the fixture's store.
    return core::answerControlLine(line, table);
  }
  // A missing reply becomes "no reply" so comparisons fail readably.
  std::string finish(QCoro::Task<std::optional<std::string>> task) {
    return runTask(std::move(task)).value_or("no reply");
  }
  // Answers the host's start call, so the reply is the outcome of a start that succeeded; tests
  // use this to put the recorder into recording.
  std::string startWith(const std::string& params) {
    auto task = send(R"({"id":1,"method":"record.start","params":)" + params + "}");
    answer("start");
    return finish(std::move(task));
  }

  std::shared_ptr<const core::ControlHandlers> table =
      std::make_shared<const core::ControlHandlers>(core::recorderHandlers(store));
};

// entries() keeps the order in which the handlers were added, and the test pins that order.
TEST_F(ControlRecorderMethodsTest, TheTableInItsOrder) {
  std::vector<std::string> names;
  for (const auto& entry : table->entries()) names.push_back(entry.first);
  EXPECT_THAT(names, testing::ElementsAre("status", "sources.list", "record.start", "record.stop",
                                          "record.pause", "record.scrapLast", "takes.list"));
}

// Before initialise the status reports phase "checking" with no source. After it the phase is idle
// and a display is selected. sources.list refreshes from the host first, then replies with each
// source's kind, id and label.
TEST_F(ControlRecorderMethodsTest, StatusAndSources) {
  EXPECT_EQ(ask(R"({"id":1,"method":"status"})"),
            R"({"id":1,"ok":true,"result":{"phase":"checking","elapsedMs":0,"lastSavedPath":null,"selectedSource":null}})"
            "\n");
  initialise();
  EXPECT_EQ(ask(R"({"id":2,"method":"status"})"),
            R"({"id":2,"ok":true,"result":{"phase":"idle","elapsedMs":0,"lastSavedPath":null,"selectedSource":{"kind":"display","label":"Built-in Display"}}})"
            "\n");
  host.replyAlways("listSources", Value(engine::ValueList{sourceValue("window", 9, "Notes")}));
  EXPECT_EQ(ask(R"({"id":3,"method":"sources.list"})"),
            R"({"id":3,"ok":true,"result":[{"kind":"window","id":9,"label":"Notes"}]})" "\n");
  // The only listed source is window 9, so the refresh has to select it.
  EXPECT_EQ(store->selectedSource()->id, 9);  // the refresh moved the selection
}

// Stop, pause and scrapLast refuse while idle and name the phase. record.start checks its params
// before touching the host. A title is matched without regard to case, and the message shows it
// lowercased. A missing kind prints as null, and a kind that is not a string fails its cast. For a
// region the first field that is not an int is named, with x checked before the rest.
TEST_F(ControlRecorderMethodsTest, RefusalsOfTheRecorder) {
  initialise();
  for (const char* method : {"record.stop", "record.pause", "record.scrapLast"}) {
    EXPECT_EQ(ask(std::string(R"({"id":1,"method":")") + method + "\"}"),
              R"j({"id":1,"ok":false,"error":"Bad state: not recording (phase: idle)"})j" "\n");
  }
  struct Case {
    const char* params;
    const char* error;
  };
  const Case cases[] = {
      {R"({"kind":"window","title":"NoTe"})",
       "Bad state: no source matches kind=window title=note \u2014 try sources.list"},
      {R"({"title":"ABSENT"})", "Bad state: no source matches kind=null title=absent \u2014 try sources.list"},
      {R"({"kind":"camera","title":null})", "Bad state: no source matches kind=camera title=null \u2014 try sources.list"},
      {R"({"kind":7})", "type 'int' is not a subtype of type 'String?' in type cast"},
      {R"({"region":{"x":0,"y":0,"w":"640","h":480}})", "Bad state: region needs int w"},
      {R"({"region":{"x":1.5}})", "Bad state: region needs int x"},
      {R"({"region":{"x":0,"y":0,"w":1}})", "Bad state: region needs int h"},
  };
  for (const Case& c : cases) {
    auto task = send(std::string(R"({"id":2,"method":"record.start","params":)") + c.params + "}");
    EXPECT_EQ(finish(std::move(task)),
              R"({"id":2,"ok":false,"error":")" + std::string(c.error) + "\"}\n")
        << c.params;
  }
  // None of these refusals reached the host's start.
  EXPECT_EQ(callsOf("start"), 0u);

  // With only a window listed, a region has no display to lie on.
  host.replyAlways("listSources", Value(engine::ValueList{sourceValue("window", 77, "Terminal")}));
  EXPECT_EQ(ask(R"({"id":3,"method":"record.start","params":{"region":{"x":0,"y":0,"w":2,"h":2}}})"),
            R"({"id":3,"ok":false,"error":"Bad state: no display for region"})" "\n");

  // After one successful start, a second start is refused because the recorder is no longer idle.
  EXPECT_EQ(startWith("{}"), R"({"id":1,"ok":true,"result":{"recording":true}})" "\n");
  EXPECT_EQ(ask(R"({"id":4,"method":"record.start"})"),
            R"({"id":4,"ok":false,"error":"Bad state: recorder is recording, need idle"})" "\n");
}

// The title TERM matches window 77 without regard to case. A systemAudio that is not a boolean is
// ignored, so it stays true. Setting cleanDesktop makes the host's cleanDesktop call come before
// start, which is why the answers are given in that order.
TEST_F(ControlRecorderMethodsTest, StartChoosesTheSourceAndSetsTheSwitches) {
  initialise();
  auto task = send(R"({"id":1,"method":"record.start","params":{"title":"TERM","mic":false,)"
                   R"("systemAudio":"no","cleanDesktop":true,"micDevice":"usb-2"}})");
  answer("cleanDesktop");
  const Value arguments = answer("start");
  EXPECT_EQ(finish(std::move(task)), R"({"id":1,"ok":true,"result":{"recording":true}})" "\n");
  const auto& map = *arguments.asMap();
  EXPECT_EQ(*map.find("kind"), Value("window"));
  EXPECT_EQ(*map.find("id"), Value(77));
  EXPECT_EQ(*map.find("mic"), Value(false));
  EXPECT_EQ(*map.find("systemAudio"), Value(true));  // not a boolean: ignored
  EXPECT_EQ(*map.find("micDevice"), Value("usb-2"));
  // In memory for this run only: the preference file is not written.
  EXPECT_TRUE(prefs->cleanDesktop());
  EXPECT_FALSE(fs::exists(prefs->file()));
}

// A region goes on the display whose title matches, here display 2 ("side"), and its label shows
// the region's size. Without a kind or title it goes on the first listed display, id 1, even while
// a window is selected.
TEST_F(ControlRecorderMethodsTest, ARegionLiesOnTheMatchedDisplayElseTheFirstListed) {
  host.replyAlways("listSources",
                   Value(engine::ValueList{sourceValue("window", 77, "Terminal"),
                                           sourceValue("display", 1, "Built-in Display"),
                                           sourceValue("display", 2, "Side Display")}));
  initialise();
  const core::RegionRect rect{10, 20, 640, 480};
  EXPECT_EQ(startWith(R"({"kind":"display","title":"side","region":{"x":10,"y":20,"w":640,"h":480}})"),
            R"({"id":1,"ok":true,"result":{"recording":true}})" "\n");
  EXPECT_EQ(store->selectedSource(), core::CaptureSource::region(2, rect));
  EXPECT_EQ(store->selectedSource()->label, "Region 640\u00d7480");

  // Ends the first take so the recorder is idle before the second start.
  stop(takePath("a.mp4"), 1000);
  // The first listed source is the window, so the second start must move the region off it onto a
  // display.
  store->select(store->sources().front());  // a window
  EXPECT_EQ(startWith(R"({"region":{"x":10,"y":20,"w":640,"h":480}})"),
            R"({"id":1,"ok":true,"result":{"recording":true}})" "\n");
  EXPECT_EQ(store->selectedSource(), core::CaptureSource::region(1, rect));
}

// The refusal says why, and a region the host refused is not left selected: the next plain
// start records what was selected before.
TEST_F(ControlRecorderMethodsTest, AStartTheHostRefusesIsAFailedStartThatSaysWhy) {
  // A start the host refuses replies with the phase it was left in and the host's error. A refused
  // region start also restores the earlier selection, so the next plain start records the window
  // with no region arguments.
  initialise();
  auto task = send(R"({"id":1,"method":"record.start"})");
  fail("start", "start_failed", "no stream");
  EXPECT_EQ(finish(std::move(task)),
            R"j({"id":1,"ok":false,"error":"Bad state: failed to start (phase: idle): )j"
            R"j(PlatformException(start_failed, no stream, null, null)"})j" "\n");

  store->select(store->sources().back());  // the window
  const core::CaptureSource window = *store->selectedSource();
  // Both corners start at the smallest 32-bit int, so the region lies on no screen and the host
  // refuses it.
  auto far = send(R"({"id":2,"method":"record.start","params":)"
                  R"({"region":{"x":-2147483648,"y":-2147483648,"w":100,"h":100}}})");
  fail("start", "start_failed", "No part of the region lies on a screen.");
  EXPECT_EQ(finish(std::move(far)),
            R"j({"id":2,"ok":false,"error":"Bad state: failed to start (phase: idle): )j"
            R"j(PlatformException(start_failed, No part of the region lies on a screen., null, null)"})j"
            "\n");
  EXPECT_EQ(store->selectedSource(), window);

  auto plain = send(R"({"id":3,"method":"record.start"})");
  const Value arguments = answer("start");
  EXPECT_EQ(finish(std::move(plain)), R"({"id":3,"ok":true,"result":{"recording":true}})" "\n");
  EXPECT_EQ(*arguments.asMap()->find("kind"), Value("window"));
  // With no rx argument sent, the start carries no region.
  EXPECT_EQ(arguments.asMap()->find("rx"), nullptr) << "no region any more";
}

// scrapLast succeeds while recording even when nothing has been recorded yet, and adds no scrap.
// Each pause request toggles between the host's pause and resume. A stop that saves nothing still
// replies ok with a null savedPath and a reason: the host's error text, or "partsKept" when the
// host reports the parts_kept code.
TEST_F(ControlRecorderMethodsTest, PauseScrapAndStop) {
  initialise();
  startWith("{}");
  EXPECT_EQ(ask(R"({"id":2,"method":"record.scrapLast"})"),
            R"({"id":2,"ok":true,"result":{"scrapped":true}})" "\n");
  EXPECT_TRUE(store->scraps().empty());  // nothing was recorded yet

  auto pause = send(R"({"id":3,"method":"record.pause"})");
  answer("pause");
  EXPECT_EQ(finish(std::move(pause)), R"({"id":3,"ok":true,"result":{"paused":true}})" "\n");
  auto resume = send(R"({"id":4,"method":"record.pause"})");
  answer("resume");
  EXPECT_EQ(finish(std::move(resume)), R"({"id":4,"ok":true,"result":{"paused":false}})" "\n");

  // A stop that saved nothing says why: the host's failure, or the parts kept for a
  // full disk.
  auto failedStop = send(R"({"id":5,"method":"record.stop"})");
  fail("stop", "stop_failed", "the file was not finished");
  EXPECT_EQ(finish(std::move(failedStop)),
            R"({"id":5,"ok":true,"result":{"savedPath":null,"reason":)"
            R"j("PlatformException(stop_failed, the file was not finished, null, null)"}})j" "\n");
  startWith("{}");
  auto keptStop = send(R"({"id":7,"method":"record.stop"})");
  fail("stop", "parts_kept", "No room on the disk for the take");
  EXPECT_EQ(finish(std::move(keptStop)),
            R"({"id":7,"ok":true,"result":{"savedPath":null,"reason":"partsKept"}})" "\n");

  startWith("{}");
  auto stop = send(R"({"id":6,"method":"record.stop"})");
  // Only the path from the host's stop result is sent back to the client.
  answer("stop", Value(ValueMap{{"path", takePath("Take.mp4")}, {"durationMs", 5000},
                                {"width", 1920}, {"height", 1080}}));
  EXPECT_EQ(finish(std::move(stop)),
            R"({"id":6,"ok":true,"result":{"savedPath":")" + takePath("Take.mp4") + "\"}}\n");
}

// Sets both the access and modification times to the given seconds and nanoseconds, so the listed
// modifiedMs is known in advance.
void touch(const fs::path& path, std::int64_t seconds, long nanoseconds, std::size_t bytes) {
  base::writeFileAtomically(path, std::string(bytes, 'v'));
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Only .mp4 entries in the recordings folder that resolve to regular files are listed, newest
// first. The directory, the upper-case extension, the sidecar and the broken link are all left
// out. A symlink is listed under its own path with its target's size and time. modifiedMs drops
// sub-millisecond parts, so 1800000000 s plus 1000000 ns gives 1800000000001 and 1700000000 s plus
// 999999999 ns gives 1700000000999.
TEST_F(ControlRecorderMethodsTest, TakesAreListedNewestFirst) {
  // An empty recordings folder lists as [].
  EXPECT_EQ(ask(R"({"id":1,"method":"takes.list"})"), R"({"id":1,"ok":true,"result":[]})" "\n");

  const fs::path folder = home.recordingsFolder();
  fs::create_directories(folder / "folder.mp4");
  touch(folder / "old.mp4", 1700000000, 999999999, 3);
  touch(folder / "new.mp4", 1800000000, 1000000, 5);
  touch(folder / "upper.MP4", 1900000000, 0, 1);
  touch(folder / "old.quorvane.json", 1900000000, 0, 1);
  touch(home.path() + "/elsewhere.mp4", 1750000000, 0, 7);
  fs::create_symlink(home.path() + "/elsewhere.mp4", folder / "linked.mp4");
  fs::create_symlink(folder / "gone.mp4", folder / "broken.mp4");

  // The result is compared as parsed JSON, so key order and spacing do not matter here.
  const Json reply = base::parseJson(ask(R"({"id":2,"method":"takes.list"})"));
  EXPECT_EQ(reply["result"],
            Json::parse(R"([{"path":")" + (folder / "new.mp4").string() +
                        R"(","bytes":5,"modifiedMs":1800000000001},{"path":")" +
                        (folder / "linked.mp4").string() +
                        R"(","bytes":7,"modifiedMs":1750000000000},{"path":")" +
                        (folder / "old.mp4").string() +
                        R"(","bytes":3,"modifiedMs":1700000000999}])"));
}

}  // namespace

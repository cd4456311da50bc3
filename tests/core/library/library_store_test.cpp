/*
 * Tests the library store, which scans a folder for project sidecar files without blocking the
 * event loop. It lists one entry per usable take, newest modification first. Each entry holds the
 * title, duration, kept segment count, whether the take was exported, and lower-cased search text.
 * Files that cannot be read, have no media file, or are not regular top-level sidecars are left
 * out. search filters the list by a query. When two scans overlap, the later one sets the list.
 */
#include "core/library/library_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "support/run_task.h"

namespace {

namespace fs = std::filesystem;
using core::LibraryStore;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::runTask;

// A project file's document for the media file `media`: a cut of `kept` segments out of
// three, with the given title, transcript and hand-off record.
base::Json takeDocument(const std::string& media, std::optional<std::string> title = {},
                        const std::vector<std::string>& cues = {},
                        std::optional<base::Json> handoff = {}, int kept = 2) {
  // Each document has three segments of 30000 ms each. Only the first `kept` ids go into the
  // order, which the store counts as the kept segments.
  base::Json document = base::Json::object();
  document["specVersion"] = "0.2";
  document["generator"] = "brevanta/0.1.0";
  document["media"] = {{"file", media}, {"durationMs", 90000}};
  document["segments"] = base::Json::array();
  document["order"] = base::Json::array();
  for (int i = 0; i < 3; ++i) {
    const std::string id = "seg_0" + std::to_string(i + 1);
    document["segments"].push_back({{"id", id}, {"sourceInMs", i * 30000},
                                    {"sourceOutMs", (i + 1) * 30000}});
    if (i < kept) document["order"].push_back(id);
  }
  base::Json cueList = base::Json::array();
  for (const std::string& text : cues) {
    // Every cue sits at seg_01, 0–500. Only its text matters to the library.
    cueList.push_back({{"segId", "seg_01"}, {"startMs", 0}, {"endMs", 500}, {"text", text}});
  }
  document["transcript"] = {{"cues", cueList}};
  // Without a title the value is null, and the entry then takes its title from the file name
  // ("Untitled take").
  document["ai"] = {{"title", title ? base::Json(*title) : base::Json()}};
  document["createdAt"] = "2026-12-01T18:40:09.250Z";
  if (handoff) document["handoff"] = *handoff;
  return document;
}

// Plain writes: the atomic write's flush to disk would make the larger fixtures slow.
void writeText(const std::string& path, const std::string& text) {
  // Written in binary mode, so invalid UTF-8 and other test bytes reach the disk unchanged.
  std::ofstream(path, std::ios::binary) << text;
}

class LibraryStoreTest : public testing::Test {
 protected:
  std::string folder() const { return dir.path().toStdString(); }
  std::string pathOf(const std::string& name) const { return folder() + "/" + name; }

  // Writes "<name>.quorvane.json" (and "<name>.mp4" with `withMedia`), modified at
  // `modifiedAt` seconds after the epoch.
  void writeTake(const std::string& name, const std::string& text, long modifiedAt,
                 bool withMedia = true) {
    const std::string sidecar = pathOf(name + ".quorvane.json");
    writeText(sidecar, text);
    if (withMedia) writeText(pathOf(name + ".mp4"), "media");
    // Sets both the access and modification times to `modifiedAt`. The store sorts entries by this
    // time.
    const struct timespec times[2] = {{modifiedAt, 0}, {modifiedAt, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, sidecar.c_str(), times, 0), 0);
  }
  void writeTake(const std::string& name, long modifiedAt, bool withMedia = true) {
    writeTake(name, base::writeJson(takeDocument(name + ".mp4"), base::JsonStyle::pretty),
              modifiedAt, withMedia);
  }

  std::vector<std::string> titles() const {
    std::vector<std::string> result;
    for (const auto& entry : store.entries()) result.push_back(entry->title);
    return result;
  }

  QTemporaryDir dir;
  // Declared after dir, so the folder exists before the store is built with its path.
  LibraryStore store{dir.path().toStdString()};
};

// The files are read off the main thread, so the event loop goes on meanwhile; of two
// scans under way, the later one decides the list.
TEST_F(LibraryStoreTest, ScansReadOffTheMainThreadAndTheLaterOneDecides) {
  writeTake("First", 1'700'000'000);
  std::optional<std::size_t> listedWhileRead;
  // The queued lambda runs only when the event loop turns, which happens inside runTask.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { listedWhileRead = store.all().size(); },
      Qt::QueuedConnection);
  auto earlier = store.scan();
  // Written between the two scans, so only the later scan can see this file.
  writeTake("Second", 1'800'000'000);
  auto later = store.scan();
  runTask(std::move(earlier));
  runTask(std::move(later));
  // A set value shows the loop turned during the scan. A value of 0 shows it turned before any
  // results arrived.
  EXPECT_EQ(listedWhileRead, 0u) << "the loop stood still while the files were read";
  EXPECT_THAT(titles(), ElementsAre("Second", "First"));
}

TEST_F(LibraryStoreTest, ListsTakesNewestFirstWithTheirFacts) {
  writeTake("Older", 1'700'000'000);
  writeTake("Newest", 1'800'000'000);
  // Middle has a title, two cues, one file export, and keeps only 1 segment.
  writeTake("Middle",
            base::writeJson(takeDocument("Middle.mp4", "Launch DEMO", {"One", "Two"},
                                         base::Json{{"exports", {{{"kind", "file"}}}}}, 1),
                            base::JsonStyle::pretty),
            1'750'000'000);
  int notified = 0;
  store.addListener([&] { ++notified; });
  runTask(store.scan());
  EXPECT_EQ(notified, 1);
  EXPECT_THAT(titles(), ElementsAre("Newest", "Launch DEMO", "Older"));

  const core::LibraryEntry& middle = *store.all()[1];
  // searchText is the lower-cased title, a space, then the cue texts joined by single spaces.
  // modified comes from the sidecar's modification time.
  EXPECT_EQ(middle, (core::LibraryEntry{
                        .sidecarPath = pathOf("Middle.quorvane.json"),
                        .mediaPath = pathOf("Middle.mp4"),
                        .title = "Launch DEMO",
                        .durationMs = 90000,
                        .keptCount = 1,
                        .exported = true,
                        .searchText = "launch demo one two",
                        .modified = std::chrono::system_clock::time_point(
                            std::chrono::seconds(1'750'000'000))}));
  EXPECT_EQ(store.all()[0]->searchText, "newest ");  // no transcript: the title and a space
}

TEST_F(LibraryStoreTest, LeavesOutWhatIsNoTakeOfTheFolder) {
  writeTake("Good", 1'700'000'000);
  // Its sidecar is readable, but without a media file the take is left out.
  writeTake("Media gone", 1'700'000'001, /*withMedia=*/false);
  const std::string good = base::writeJson(takeDocument("Good.mp4"), base::JsonStyle::pretty);
  struct Case {
    const char* name;
    std::string text;
  };
  // Each of these files fails in a different way: broken JSON, a list at the top, invalid UTF-8,
  // no media, a fractional duration, or a handoff or exports value of the wrong type.
  const Case unreadable[] = {
      {"Not JSON", "{\"media\": "},
      {"A list", "[]"},
      {"Not UTF-8", "{\"media\": {\"file\": \"Good.mp4\", \"durationMs\": 1}, \"x\": \"\xc3\"}"},
      {"No media", R"({"generator": "brevanta/0.1.0"})"},
      {"Fractional duration", R"({"media": {"file": "Good.mp4", "durationMs": 1500.0}})"},
      {"Handoff as a list", R"({"media": {"file": "Good.mp4", "durationMs": 1}, "handoff": []})"},
      {"Exports as a map",
       R"({"media": {"file": "Good.mp4", "durationMs": 1}, "handoff": {"exports": {}}})"},
  };
  for (const Case& c : unreadable) writeTake(c.name, c.text, 1'700'000'002);

  fs::create_directories(pathOf("Sub"));
  // Files in subfolders are not scanned.
  writeText(pathOf("Sub/Nested.quorvane.json"), good);
  fs::create_directories(pathOf("Folder.quorvane.json"));
  // The extension must match exactly, including its case.
  writeText(pathOf("Upper.quorvane.JSON"), good);
  ASSERT_EQ(::mkfifo(pathOf("Pipe.quorvane.json").c_str(), 0600), 0);  // must not hang the scan
  {
    // Valid JSON padded with white space to one byte over 64 MiB.
    std::string huge = good;
    // The limit is 64 MiB; this file is one byte over it, so it is skipped even though its JSON is
    // valid.
    huge.resize(64 * 1024 * 1024 + 1, ' ');
    writeText(pathOf("Huge.quorvane.json"), huge);
  }

  runTask(store.scan());
  EXPECT_THAT(titles(), ElementsAre("Good"));
}

TEST_F(LibraryStoreTest, SearchMatchesTitlesAndTranscriptsWhateverTheCase) {
  // Untitled take has no title and a later time, so it comes first under its file name.
  writeTake("Untitled take",
            base::writeJson(takeDocument("Untitled take.mp4", std::nullopt,
                                         {"Grüße aus Köln", "Straße"}),
                            base::JsonStyle::pretty),
            1'700'000'001);
  writeTake("Titled",
            base::writeJson(takeDocument("Titled.mp4", "ÉCLAIR RECIPE", {"Whisk the EGGS", "Bake it"}),
                            base::JsonStyle::pretty),
            1'700'000'000);
  runTask(store.scan());
  EXPECT_EQ(store.all()[0]->title, "Untitled take");
  EXPECT_EQ(store.all()[0]->searchText, "untitled take grüße aus köln straße");
  EXPECT_EQ(store.all()[1]->searchText, "éclair recipe whisk the eggs bake it");

  struct Case {
    const char* query;
    std::vector<std::string> expected;
  };
  // The query is trimmed, so a blank query lists everything. Lower-casing does not turn ß into ss.
  // "eggs bake" matches across two cues because the cues are joined by a single space.
  const Case cases[] = {
      {"", {"Untitled take", "ÉCLAIR RECIPE"}},
      {"   ", {"Untitled take", "ÉCLAIR RECIPE"}},
      {"  EGGS  ", {"ÉCLAIR RECIPE"}},
      {"ÉCLAIR", {"ÉCLAIR RECIPE"}},
      {"GRÜSSE", {}},  // lower-casing does not fold ß to ss
      {"KÖLN STRASSE", {}},
      {"KÖLN STRAßE", {"Untitled take"}},  // cues are joined by one space
      {"eggs bake", {"ÉCLAIR RECIPE"}},
      {"take", {"Untitled take"}},
      {"nothing like it", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    store.search(c.query);
    EXPECT_EQ(store.query(), c.query);  // kept as typed
    EXPECT_EQ(titles(), c.expected);
  }
}

TEST_F(LibraryStoreTest, ExportedMeansAtLeastOneFileExport) {
  struct Case {
    const char* name;
    std::optional<base::Json> handoff;
    bool exported;
  };
  const Case cases[] = {
      {"No handoff", std::nullopt, false},
      {"Null handoff", base::Json(), false},
      {"Only publishes", base::Json{{"publishes", {{{"kind", "gdrive"}}}}}, false},
      {"Empty exports", base::Json{{"exports", base::Json::array()}}, false},
      {"Null exports", base::Json{{"exports", nullptr}}, false},
      {"One export", base::Json{{"exports", {{{"kind", "file"}, {"path", "/x.mp4"}}}}}, true},
  };
  // Each case gets an earlier time than the one before, so the list comes out in case order.
  long time = 1'700'000'000;
  for (const Case& c : cases) {
    writeTake(c.name,
              base::writeJson(takeDocument(std::string(c.name) + ".mp4", c.name, {}, c.handoff),
                              base::JsonStyle::pretty),
              time--);
  }
  runTask(store.scan());
  ASSERT_EQ(store.all().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(store.all()[i]->exported, cases[i].exported) << cases[i].name;
  }
}

TEST_F(LibraryStoreTest, AMissingFolderGivesAnEmptyLibrary) {
  writeTake("Take", 1'700'000'000);
  runTask(store.scan());
  ASSERT_EQ(store.all().size(), 1u);
  // The handed-out list holds its own references to the entries, so a rescan does not invalidate
  // it.
  const core::LibraryEntries handedOut = store.entries();

  dir.remove();
  int notified = 0;
  store.addListener([&] { ++notified; });
  // A missing folder still notifies once and gives an empty list instead of an error.
  runTask(store.scan());
  EXPECT_THAT(store.all(), IsEmpty());
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(handedOut[0]->title, "Take");  // a list handed out earlier stays valid
}

TEST_F(LibraryStoreTest, ManyTakesComeOutInTheSameOrderAsOneByOne) {
  // Enough files for the scan to read them on several threads.
  std::vector<std::string> expected;
  for (int i = 0; i < 150; ++i) {
    const std::string name = "Take " + std::to_string(i);
    const bool withMedia = i % 7 != 3;
    // Since 37 and 150 share no factor, (i * 37) % 150 gives every i a different offset from 0 to
    // 149, so no two times tie. For example, i = 1 gets 37 and i = 4 gets 148.
    writeTake(name, 1'700'000'000 + (i * 37) % 150, withMedia);
  }
  // Builds the expected list from the highest offset down, leaving out every seventh take, which
  // has no media file.
  for (int step = 149; step >= 0; --step) {
    for (int i = 0; i < 150; ++i) {
      if ((i * 37) % 150 == step && i % 7 != 3) expected.push_back("Take " + std::to_string(i));
    }
  }
  runTask(store.scan());
  EXPECT_EQ(titles(), expected);
}

}  // namespace

/*
 * Tests how the store hands the cut off: saving the look, exporting a cut file or a share folder,
 * rendering private previews and publishing to Drive. All of these go over the capture channel to
 * a fake host that the test answers. Each operation sends an export call and waits. answerExport
 * plays the host by writing the file and replying, and failExport replies with an error. Exports
 * and publishes are recorded under the take's handoff key, which handoffInFile reads back. TMPDIR
 * is set to a folder of the test's own for the whole run.
 */
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "core/editor/storyboard_store.h"
#include "core/editor/temp_renders.h"
#include "core/model/player_page.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/core/fake_clock.h"
#include "support/environment_variable.h"

namespace {

namespace fs = std::filesystem;

using core::LookSettings;
using core::PublishedFile;
using core::StoryboardStore;
using core::UserMessage;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing_support::runTask;
using testing_support::takeOf;

// 2026-12-13T18:00:00.000Z
constexpr std::chrono::system_clock::time_point kStart{std::chrono::milliseconds(1797184800000)};
constexpr const char* kStartStamp = "2026-12-13T18:00:00.000Z";

std::string errorText(const StoryboardStore& store) {
  // Empty text stands for no error, so tests can compare strings directly.
  return store.error() ? store.error()->toString() : "";
}

// Any content will do; only the file's existence matters here.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so ElementsAre checks do not depend on the order of directory iteration.
  std::sort(names.begin(), names.end());
  return names;
}

class StoryboardHandoffTest : public testing_support::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    // Two kept five-second segments, a 10-second cut.
    writeTake(takeOf({{0, 5000}, {5000, 10000}}));
  }

  std::shared_ptr<StoryboardStore> openWithClock() {
    auto store = open();
    store->useClock(clock);
    return store;
  }

  // The take's "handoff" key as the file holds it, compact; "" when there is none.
  std::string handoffInFile() const {
    const base::Json file = base::parseJson(fileText());
    return file.contains("handoff") ? base::writeJson(file["handoff"], base::JsonStyle::compact)
                                    : "";
  }

  // Answers the next export as the host does: writes the file and replies with its path.
  // Gives the call's arguments.
  Value answerExport() {
    // With no export call waiting, an empty Value is returned, which matches no expected
    // arguments.
    auto call = captureHost.expectCall("export");
    if (!call) return {};
    const std::string outPath = *call->arguments.asMap()->find("outPath")->asString();
    // Writes the file as the host would, so its name counts as taken and later steps find a real
    // render.
    touch(outPath);
    call->result.success(Value(outPath));
    return call->arguments;
  }

  void failExport() {
    // Skipped when no call is waiting; otherwise the host replies with code EXPORT and text boom.
    if (auto call = captureHost.expectCall("export")) call->result.error("EXPORT", "boom");
  }

  // The out path of a waiting export call (left unanswered).
  static std::string outPathOf(const testing_support::FakeHost::Call& call) {
    return *call.arguments.asMap()->find("outPath")->asString();
  }

  std::string fileEntry(const std::string& kind, const std::string& path) const {
    // renderedAt is kStartStamp, so this only matches records from stores on the fixed clock.
    return R"({"kind":")" + kind + R"(","path":")" + path + R"(","renderedAt":")" +
           kStartStamp + R"("})";
  }

  QTemporaryDir temp_;
  // Declared after temp_ so that folder exists before its path is put into TMPDIR.
  testing_support::EnvironmentVariable tmpdir_{"TMPDIR", temp_.path().toStdString().c_str()};
  testing_support::FakeClock clock{kStart};
};

TEST_F(StoryboardHandoffTest, SetLookSavesWithoutAnUndoStepAndReportsAFailedSave) {
  auto store = open();
  store->splitHere();  // on the first millisecond: refused
  // Kept to show that setLook neither clears nor replaces an earlier error.
  const std::string refused = errorText(*store);
  ASSERT_THAT(refused, testing::StartsWith("Invalid argument(s): split point"));
  int notified = 0;
  store->addListener([&] { ++notified; });

  // Only ground and autoZoom change; the rest keep their defaults, padding 32 and corner radius
  // 12.
  store->setLook(LookSettings{}.copyWith({.ground = 1, .autoZoom = true}));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(store->undoDepth(), 0u);
  EXPECT_EQ(errorText(*store), refused);
  EXPECT_EQ(store->look(), (LookSettings{1, 32, 12, true, false}));
  const base::Json file = base::parseJson(fileText());
  EXPECT_EQ(base::writeJson(file["look"], base::JsonStyle::compact),
            R"({"ground":1,"paddingPx":32,"cornerRadiusPx":12,"autoZoom":true,"smoothCursor":false})");
  EXPECT_EQ(file.back(), file["look"]) << "a new key goes last";

  // A failed save reaches the screen as the error, like a failed undo.
  breakSaving();
  notified = 0;
  // The failed save throws to the caller and also becomes the store's error, with one
  // notification.
  EXPECT_THROW(store->setLook(LookSettings{}), base::FileError);
  EXPECT_THAT(errorText(*store), testing::HasSubstr("Take.quorvane.json"));
  EXPECT_EQ(notified, 1);
}

TEST_F(StoryboardHandoffTest, ExportFileRendersTheCutWithTheLookAndRecordsIt) {
  auto take = takeOf({{0, 5000}, {5000, 10000}});
  // Only the second segment names another source file, so only it carries src, resolved in the
  // take's folder.
  take.segments[1].extra["sourceFile"] = "Other.mp4";
  take.extra["look"] = {{"ground", 3}, {"paddingPx", 10}};
  writeTake(take);
  auto store = openWithClock();
  std::vector<bool> busy;
  store->addListener([&] { busy.push_back(store->exporting()); });

  auto task = store->exportFile();
  EXPECT_TRUE(store->exporting());
  // The cut is named after the take's file with " — cut" before the extension, in the same folder.
  const std::string cut = folder() + "/Take — cut.mp4";
  // The stored ground 3 goes out as a colour string, padding 10 as stored and corner radius at its
  // default of 12; autoZoom and smoothCursor are not sent.
  EXPECT_EQ(answerExport(),
            Value(ValueMap{{"path", folder() + "/Take.mp4"},
                           {"outPath", cut},
                           {"segments", ValueList{ValueMap{{"inMs", 0}, {"outMs", 5000}},
                                                  ValueMap{{"inMs", 5000},
                                                           {"outMs", 10000},
                                                           {"src", folder() + "/Other.mp4"}}}},
                           {"look", ValueMap{{"ground", "#211f1b"},
                                             {"paddingPx", 10},
                                             {"cornerRadiusPx", 12}}}}));
  EXPECT_EQ(runTask(std::move(task)), cut);
  // The listener sees exporting turn on when the export starts and off when it ends, and nothing
  // else.
  EXPECT_THAT(busy, ElementsAre(true, false));
  EXPECT_EQ(errorText(*store), "");
  EXPECT_EQ(handoffInFile(), R"({"exports":[)" + fileEntry("file", cut) + "]}");
  // Exporting records the file but adds no undo step.
  EXPECT_EQ(store->undoDepth(), 0u);

  // Ground 0 sends no look at all.
  store->setLook(LookSettings{});
  task = store->exportFile();
  EXPECT_FALSE(answerExport().asMap()->contains("look"));
  // The first cut is still on disk, so this one is numbered 2.
  EXPECT_EQ(runTask(std::move(task)), folder() + "/Take — cut 2.mp4");
}

TEST_F(StoryboardHandoffTest, CutNamesSkipEveryTakenName) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string expected;
  };
  // Names on disk count as taken whether they are files or folders; other takes' names do not
  // count, and a free plain name is used before higher numbers.
  const std::vector<Case> cases = {
      {{}, {}, "Take — cut.mp4"},
      {{"Take — cut.mp4", "Take — cut 2.mp4"}, {}, "Take — cut 3.mp4"},
      {{"Take — cut 2.mp4", "Other — cut.mp4"}, {}, "Take — cut.mp4"},
      {{}, {"Take — cut.mp4"}, "Take — cut 2.mp4"},
  };
  for (const Case& c : cases) {
    for (const auto& name : c.files) touch(folder() + "/" + name);
    for (const auto& name : c.folders) fs::create_directory(folder() + "/" + name);
    auto store = open();
    auto task = store->exportFile();
    answerExport();
    EXPECT_EQ(runTask(std::move(task)), folder() + "/" + c.expected);
    // Clears every cut between cases so each case starts from its own set of taken names.
    for (const auto& entry : fs::directory_iterator(folder())) {
      if (entry.path().filename().string().find(" — cut") != std::string::npos) {
        fs::remove_all(entry.path());
      }
    }
  }
}

TEST_F(StoryboardHandoffTest, ExportsRunningTogetherNeverShareAName) {
  auto editor = open();
  // Two stores on one take, to show that names in flight are shared between stores.
  auto control = open();
  auto first = editor->exportFile();
  auto second = control->exportFile();
  auto third = editor->exportFile();
  auto callA = captureHost.expectCall("export");
  auto callB = captureHost.expectCall("export");
  // All three calls are out before any is answered, so names are held while renders run, even
  // across stores.
  auto callC = captureHost.expectCall("export");
  ASSERT_TRUE(callA && callB && callC);
  EXPECT_EQ(outPathOf(*callA), folder() + "/Take — cut.mp4");
  EXPECT_EQ(outPathOf(*callB), folder() + "/Take — cut 2.mp4");
  EXPECT_EQ(outPathOf(*callC), folder() + "/Take — cut 3.mp4");

  // A failed export gives its name back; a finished one holds it on disk.
  callA->result.error("EXPORT", "boom");
  touch(outPathOf(*callB));
  callB->result.success(Value(outPathOf(*callB)));
  EXPECT_EQ(runTask(std::move(first)), std::nullopt);
  EXPECT_EQ(runTask(std::move(second)), folder() + "/Take — cut 2.mp4");

  auto fourth = control->exportFile();
  auto callD = captureHost.expectCall("export");
  ASSERT_TRUE(callD);
  // The plain name is free again after A failed, cut 2 is on disk and cut 3 is held by C's pending
  // export, so D gets the plain name.
  EXPECT_EQ(outPathOf(*callD), folder() + "/Take — cut.mp4");
  callC->result.error("EXPORT", "boom");
  callD->result.error("EXPORT", "boom");
  EXPECT_EQ(runTask(std::move(third)), std::nullopt);
  EXPECT_EQ(runTask(std::move(fourth)), std::nullopt);
}

TEST_F(StoryboardHandoffTest, AFailedExportKeepsTheHostsTextAndRecordsNothing) {
  auto store = open();
  const std::string before = fileText();
  auto task = store->exportFile();
  failExport();
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  // The host's error text is kept as it came.
  EXPECT_EQ(errorText(*store), "PlatformException(EXPORT, boom, null, null)");
  EXPECT_FALSE(store->exporting());
  EXPECT_EQ(fileText(), before);

  // The next operation starts with a clear error.
  task = store->exportFile();
  // Cleared as soon as the operation starts, before the host answers.
  EXPECT_EQ(errorText(*store), "");
  answerExport();
  runTask(std::move(task));
}

TEST_F(StoryboardHandoffTest, HandoffRecordsAppendAndMendAMissingList) {
  const std::string cut = folder() + "/Take — cut.mp4";
  const std::string entry = fileEntry("file", cut);
  const std::string old = R"({"kind":"file","path":"/old.mp4","renderedAt":"x"})";
  const std::string publish = R"({"kind":"gdrive","url":"u","publishedAt":"x"})";
  struct Case {
    std::optional<std::string> stored;
    std::string expected;
  };
  // A missing or non-object handoff is replaced; existing exports are appended to; other keys such
  // as publishes stay ahead of a new exports list; a null exports becomes a fresh list.
  const std::vector<Case> cases = {
      {std::nullopt, R"({"exports":[)" + entry + "]}"},
      {R"("junk")", R"({"exports":[)" + entry + "]}"},
      {R"({"exports":[)" + old + "]}", R"({"exports":[)" + old + "," + entry + "]}"},
      {R"({"publishes":[)" + publish + "]}",
       R"({"publishes":[)" + publish + R"(],"exports":[)" + entry + "]}"},
      {R"({"exports":null})", R"({"exports":[)" + entry + "]}"},
  };
  for (const Case& c : cases) {
    auto take = takeOf({{0, 5000}});
    if (c.stored) take.extra["handoff"] = base::parseJson(*c.stored);
    writeTake(take);
    auto store = openWithClock();
    auto task = store->exportFile();
    answerExport();
    EXPECT_EQ(runTask(std::move(task)), cut) << errorText(*store);
    EXPECT_EQ(handoffInFile(), c.expected) << c.stored.value_or("none");
    // Removes the cut so the next case gets the same name again.
    fs::remove(cut);
  }
}

// A save that fails once the host has rendered takes back what the export made: the new
// cut file, or a share folder made for it, and the record in memory.
TEST_F(StoryboardHandoffTest, AnExportWhoseRecordIsNotSavedLeavesNoNewOutput) {
  const std::string share = folder() + "/Take — share";
  struct Case {
    const char* what;
    // A pointer to member, so one loop runs both operations.
    QCoro::Task<std::optional<std::string>> (StoryboardStore::*operation)();
  };
  const Case cases[] = {{"a file", &StoryboardStore::exportFile},
                        {"a new share folder", &StoryboardStore::exportShareFolder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto store = open();
    auto task = ((*store).*c.operation)();
    // Saving breaks only after the export has started, so the host renders and the failure comes
    // when the record is written.
    breakSaving();
    answerExport();
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    EXPECT_THAT(errorText(*store), testing::HasSubstr("Take.quorvane.json"));
    // The record is taken back from memory too, not only kept out of the file.
    EXPECT_FALSE(store->sidecar().extra.contains("handoff"));
    repairSaving();
    // After the repair only the take's file is left: the cut and the newly made share folder were
    // removed.
    EXPECT_THAT(namesIn(folder()), ElementsAre("Take.quorvane.json"));
  }

  // An earlier share folder stays, with what this export put in it.
  fs::create_directories(share);
  auto store = open();
  auto task = store->exportShareFolder();
  breakSaving();
  answerExport();
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  repairSaving();
  EXPECT_THAT(namesIn(share), ElementsAre("index.html", "video.mp4"));
}

TEST_F(StoryboardHandoffTest, ShareFolderHoldsTheVideoAndAFreshPlayerPage) {
  auto take = takeOf({{0, 5000}});
  // A title with characters that HTML treats specially; the page is checked against
  // PlayerPage::generate rather than fixed text.
  take.aiTitle = "Q&A <live>";
  take.cues = {{"seg_01", 1000, 2000, "hello"}};
  writeTake(take);
  const std::string share = folder() + "/Take — share";
  fs::create_directories(share);
  // An earlier page that the export must overwrite.
  base::writeFileAtomically(share + "/index.html", "old page");
  auto store = openWithClock();

  auto task = store->exportShareFolder();
  // The video goes into the share folder under a fixed name.
  EXPECT_EQ(*answerExport().asMap()->find("outPath"), Value(share + "/video.mp4"));
  EXPECT_EQ(runTask(std::move(task)), share);
  EXPECT_EQ(errorText(*store), "");
  EXPECT_EQ(base::readFile(share + "/index.html"),
            core::PlayerPage::generate(store->sidecar(), store->storyboard()));
  EXPECT_THAT(namesIn(share), ElementsAre("index.html", "video.mp4"));
  // Share-folder records use kind own-cloud and the folder's path.
  EXPECT_EQ(handoffInFile(), R"({"exports":[)" + fileEntry("own-cloud", share) + "]}");

  // A new share folder is made; a file in its place fails before anything is rendered.
  fs::remove_all(share);
  task = store->exportShareFolder();
  answerExport();
  EXPECT_EQ(runTask(std::move(task)), share);
  EXPECT_TRUE(base::fileExists(share + "/index.html"));
  fs::remove_all(share);
  touch(share);
  task = store->exportShareFolder();
  // A plain file where the folder should be fails before any export call; the log holds only the
  // two earlier exports.
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  EXPECT_THAT(errorText(*store), testing::HasSubstr(share));
  EXPECT_THAT(captureHost.log(), testing::Each(testing::Eq("export")));
  EXPECT_EQ(captureHost.log().size(), 2u);
}

TEST_F(StoryboardHandoffTest, APreviewRemovesOnlyEarlierPreviewsOfThePrivateFolder) {
  auto store = openWithClock();
  const fs::path privateFolder = core::temp_renders::folder();
  // A Drive render and an unrelated file in the private folder must both survive previews.
  touch((privateFolder / "brevanta-drive-5.mp4").string());
  touch((privateFolder / "notes.txt").string());
  touch(temp_.path().toStdString() + "/brevanta-preview-1.mp4");  // not ours

  auto task = store->previewCut();
  answerExport();
  const auto first = runTask(std::move(task));
  // Preview names carry the clock's time in milliseconds, so advancing it 2500 ms moves the next
  // name by 2500.
  EXPECT_EQ(first, (privateFolder / "brevanta-preview-1797184800000.mp4").string());
  clock.advance(std::chrono::milliseconds(2500));
  task = store->previewCut();
  answerExport();
  const auto second = runTask(std::move(task));
  EXPECT_EQ(second, (privateFolder / "brevanta-preview-1797184802500.mp4").string());

  // The first preview was removed when the second was made; only previews are removed.
  EXPECT_THAT(namesIn(privateFolder),
              ElementsAre("brevanta-drive-5.mp4", "brevanta-preview-1797184802500.mp4",
                          "notes.txt"));
  EXPECT_TRUE(base::fileExists(temp_.path().toStdString() + "/brevanta-preview-1.mp4"));
  EXPECT_EQ(handoffInFile(), "") << "a preview leaves no record";
}

// A preview asked for while another is still rendering spares that one's files (its
// render and the host's temporary file of it); renders that are done go as before. Two
// previews in the same millisecond get names of their own.
TEST_F(StoryboardHandoffTest, APreviewSparesThePreviewsStillBeingRendered) {
  auto editor = openWithClock();
  // Both stores read the same fixed clock, so their previews start in the same millisecond.
  auto control = openWithClock();
  const fs::path privateFolder = core::temp_renders::folder();
  touch((privateFolder / "brevanta-preview-5.mp4").string());  // done earlier

  auto first = editor->previewCut();
  auto firstCall = captureHost.expectCall("export");
  ASSERT_TRUE(firstCall);
  const fs::path firstPath = outPathOf(*firstCall);
  // The host's file for the render it is still writing: hidden, named after the render, with
  // .part.
  const fs::path firstPart = privateFolder / ("." + firstPath.filename().string() + ".part");
  touch(firstPart.string());  // the host is writing it

  auto second = control->previewCut();
  auto secondCall = captureHost.expectCall("export");
  ASSERT_TRUE(secondCall);
  // Same millisecond, yet a name of its own.
  EXPECT_NE(outPathOf(*secondCall), firstPath.string());
  EXPECT_TRUE(fs::exists(firstPart)) << "removed while it was being written";
  // The earlier finished preview is still removed.
  EXPECT_FALSE(fs::exists(privateFolder / "brevanta-preview-5.mp4"));

  // The host finishes its write: the part file becomes the render.
  fs::rename(firstPart, firstPath);
  firstCall->result.success(Value(firstPath.string()));
  touch(outPathOf(*secondCall));
  secondCall->result.success(Value(outPathOf(*secondCall)));
  EXPECT_EQ(runTask(std::move(first)), firstPath.string());
  EXPECT_EQ(runTask(std::move(second)), outPathOf(*secondCall));
  EXPECT_TRUE(fs::exists(firstPath));

  // Once done, both go with the next preview; no lock file is left behind.
  auto third = editor->previewCut();
  answerExport();
  const auto path = runTask(std::move(third));
  ASSERT_TRUE(path);
  // Only the third preview's render is left; both finished ones and any bookkeeping file are gone.
  EXPECT_THAT(namesIn(privateFolder), ElementsAre(fs::path(*path).filename().string()));
}

class DrivePublishTest : public StoryboardHandoffTest {
 protected:
  struct Upload {
    std::string path;
    std::string name;
    bool fileWasThere = false;
  };

  // A publish function that notes what it was given and then answers or fails.
  core::DrivePublish publisher(std::optional<std::string> failure = std::nullopt) {
    // The failure text is captured by value so each publisher keeps its own; uploads is reached
    // through this.
    return [this, failure](std::string path, std::string name) -> QCoro::Task<PublishedFile> {
      // fileWasThere shows whether the render still existed when the upload began.
      uploads.push_back({path, name, base::fileExists(path)});
      // A thrown StateError stands for a failed upload.
      if (failure) throw base::StateError(*failure);
      co_return PublishedFile{"file-1", "https://drive.example/file-1"};
    };
  }

  std::vector<Upload> uploads;
};

TEST_F(DrivePublishTest, UploadsTheRenderUnderTheTitleRecordsTheLinkAndRemovesIt) {
  auto store = openWithClock();
  auto task = store->publishToDrive(publisher());
  const Value arguments = answerExport();
  EXPECT_EQ(runTask(std::move(task)), "https://drive.example/file-1");
  EXPECT_EQ(errorText(*store), "");

  const std::string render =
      (core::temp_renders::folder() / "brevanta-drive-1797184800000.mp4").string();
  // Drive renders go to the private folder, named with the clock's milliseconds.
  EXPECT_EQ(*arguments.asMap()->find("outPath"), Value(render));
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].path, render);
  // Without an AI title, the upload takes the take's file name.
  EXPECT_EQ(uploads[0].name, "Take.mp4");
  EXPECT_TRUE(uploads[0].fileWasThere);
  // The render is removed once it has been uploaded.
  EXPECT_FALSE(fs::exists(render));
  // Publishing also writes an exports list, empty here, with the publish record after it.
  EXPECT_EQ(handoffInFile(), std::string(R"({"exports":[],"publishes":[{"kind":"gdrive",)") +
                                 R"("url":"https://drive.example/file-1","publishedAt":")" +
                                 kStartStamp + R"("}]})");

  auto take = store->sidecar();
  take.aiTitle = "Launch demo";
  writeTake(take);
  // Reopened so the store reads the title just written to disk.
  store = openWithClock();
  task = store->publishToDrive(publisher());
  answerExport();
  runTask(std::move(task));
  EXPECT_EQ(uploads.back().name, "Launch demo.mp4");
}

TEST_F(DrivePublishTest, FailuresKeepTheirTextAndLeaveNoRender) {
  auto store = openWithClock();
  const std::string before = fileText();
  auto task = store->publishToDrive(publisher("Drive upload failed (500): nope"));
  answerExport();
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  // The StateError's text is shown with its Bad state: prefix.
  EXPECT_EQ(errorText(*store), "Bad state: Drive upload failed (500): nope");
  EXPECT_FALSE(store->exporting());
  // The render is removed when the upload fails too.
  EXPECT_THAT(namesIn(core::temp_renders::folder()), testing::IsEmpty());
  EXPECT_EQ(fileText(), before);

  // A failed render never reaches Drive.
  task = store->publishToDrive(publisher());
  failExport();
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  // Still one upload: the publisher was not called for the failed render.
  EXPECT_EQ(uploads.size(), 1u);
}

// An upload that cannot sign in says so at once: nothing is rendered or uploaded, and a
// later publish that can sign in goes ahead.
TEST_F(DrivePublishTest, AnUploadThatLacksWhatSignInNeedsFailsBeforeTheRender) {
  auto store = openWithClock();
  const std::string before = fileText();
  std::optional<UserMessage> lacking = UserMessage(core::UserMessageCode::driveClientMissing);
  // Reads lacking by reference, so resetting it later makes the next publish ready.
  auto readiness = [&] { return lacking; };
  EXPECT_EQ(runTask(store->publishToDrive(publisher(), readiness)), std::nullopt);
  EXPECT_EQ(store->error(), lacking);
  EXPECT_FALSE(store->exporting());
  // No export call reached the host.
  EXPECT_TRUE(captureHost.log().empty());
  EXPECT_TRUE(uploads.empty());
  EXPECT_EQ(fileText(), before);

  lacking.reset();
  auto task = store->publishToDrive(publisher(), readiness);
  answerExport();
  EXPECT_EQ(runTask(std::move(task)), "https://drive.example/file-1");
  // A successful publish leaves no error behind.
  EXPECT_EQ(store->error(), std::nullopt);
}

// Where the record cannot be kept, nothing is rendered or uploaded.
TEST_F(DrivePublishTest, AHandoffListOfAnotherTypeFailsBeforeTheHost) {
  auto take = takeOf({{0, 5000}});
  // exports holds a string and publishes a number, so neither can be appended to.
  take.extra["handoff"] = {{"exports", "not a list"}, {"publishes", 7}};
  writeTake(take);
  const std::string before = fileText();
  auto store = open();
  // File and share-folder exports report the exports value's type; the Drive publish reports the
  // publishes value's type.
  const std::pair<std::function<QCoro::Task<std::optional<std::string>>()>, std::string> cases[] = {
      {[&] { return store->exportFile(); }, "String"},
      {[&] { return store->exportShareFolder(); }, "String"},
      {[&] { return store->publishToDrive(publisher()); }, "int"},
  };
  for (const auto& [operation, type] : cases) {
    EXPECT_EQ(runTask(operation()), std::nullopt);
    EXPECT_EQ(errorText(*store),
              "type '" + type + "' is not a subtype of type 'List<dynamic>' in type cast");
  }
  EXPECT_TRUE(captureHost.log().empty());
  EXPECT_TRUE(uploads.empty());
  // Nothing was made on disk: no cut and no share folder.
  EXPECT_THAT(namesIn(folder()), ElementsAre("Take.quorvane.json"));
  EXPECT_EQ(fileText(), before);
}

TEST_F(StoryboardHandoffTest, ABadStoredLookFailsEveryExportBeforeTheHost) {
  auto take = takeOf({{0, 5000}});
  take.extra["look"] = {{"ground", "sand"}};
  writeTake(take);
  auto store = open();
  // Reading the look throws on the string stored as ground.
  EXPECT_THROW(store->look(), base::TypeError);
  auto task = store->exportFile();
  EXPECT_EQ(runTask(std::move(task)), std::nullopt);
  // The same cast error fails the export before any call to the host.
  EXPECT_EQ(errorText(*store), "type 'String' is not a subtype of type 'num?' in type cast");
  EXPECT_TRUE(captureHost.log().empty());
}

}  // namespace

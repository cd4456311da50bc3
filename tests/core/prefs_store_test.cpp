/*
 * Tests PrefsStore, which reads prefs.json from the config folder when it is built. The keys are
 * maxEdge, fps, cleanDesktop and micDeviceId, with defaults 1920, 30, false and none. Keys are
 * read in the file's order, and the first value of the wrong type leaves it and every later key at
 * its default. A file that is not a JSON object gives all defaults. Setters write the whole file
 * in a fixed key order and notify listeners only after the write succeeds. Overrides change memory
 * only.
 */
#include "core/prefs_store.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "support/temporary_home.h"

namespace {

using core::PrefsStore;
using testing_support::TemporaryHome;

class PrefsStoreTest : public testing::Test {
 protected:
  std::filesystem::path prefsFile() const {
    return std::filesystem::path(home.configFolder()) / "prefs.json";
  }
  void writePrefs(const std::string& bytes) {
    std::filesystem::create_directories(prefsFile().parent_path());
    base::writeFileAtomically(prefsFile(), bytes);
  }

  TemporaryHome home;
};

struct Values {
  std::int64_t maxEdge;
  std::int64_t fps;
  bool cleanDesktop;
  std::optional<std::string> micDeviceId;
};

TEST_F(PrefsStoreTest, ReadsKeyByKeyAndStopsAtTheFirstBadOne) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    Values expected;
  };
  // The "a number for the switch" case shows that the file's order, not the store's key order,
  // decides which keys are read: fps comes after the bad cleanDesktop, so it stays at 30. A null
  // value keeps the default and reading goes on.
  const Case cases[] = {
      {"no file", std::nullopt, {1920, 30, false, std::nullopt}},
      {"every key", R"({"maxEdge": 3840, "fps": 60, "cleanDesktop": true, "micDeviceId": "usb-1"})",
       {3840, 60, true, "usb-1"}},
      {"keys in another order, unknown keys ignored",
       R"({"micDeviceId": "usb-1", "theme": "dark", "fps": 60, "maxEdge": 1280})",
       {1280, 60, false, "usb-1"}},
      {"null keeps the default", R"({"maxEdge": null, "fps": 60, "micDeviceId": null})",
       {1920, 60, false, std::nullopt}},
      {"a string fps keeps it and every later key at the default",
       R"({"maxEdge": 3840, "fps": "60", "cleanDesktop": true})", {3840, 30, false, std::nullopt}},
      {"an integer written as a double is no integer", R"({"maxEdge": 3840.0, "fps": 60})",
       {1920, 30, false, std::nullopt}},
      {"an integer beyond 64 bits is no integer", R"({"maxEdge": 99999999999999999999})",
       {1920, 30, false, std::nullopt}},
      {"a bad device keeps the earlier keys",
       R"({"maxEdge": 3840, "fps": 60, "cleanDesktop": true, "micDeviceId": 7})",
       {3840, 60, true, std::nullopt}},
      {"a number for the switch", R"({"maxEdge": 3840, "cleanDesktop": 1, "fps": 60})",
       {3840, 60, false, std::nullopt}},
      {"a list at the top", R"([{"maxEdge": 3840}])", {1920, 30, false, std::nullopt}},
      {"not JSON", "maxEdge=3840", {1920, 30, false, std::nullopt}},
      {"empty file", "", {1920, 30, false, std::nullopt}},
      {"trailing text", R"({"maxEdge": 3840} x)", {1920, 30, false, std::nullopt}},
      {"bytes that are not UTF-8", "{\"maxEdge\": 3840, \"micDeviceId\": \"\xff\"}",
       {1920, 30, false, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one home folder, so each case starts with the file removed.
    std::filesystem::remove(prefsFile());
    if (c.file) writePrefs(*c.file);
    // The store reads the file when it is constructed, so each case builds a new one.
    const PrefsStore prefs;
    EXPECT_EQ(prefs.maxEdge(), c.expected.maxEdge);
    EXPECT_EQ(prefs.fps(), c.expected.fps);
    EXPECT_EQ(prefs.cleanDesktop(), c.expected.cleanDesktop);
    EXPECT_EQ(prefs.micDeviceId(), c.expected.micDeviceId);
  }
}

TEST_F(PrefsStoreTest, AFolderInPlaceOfTheFileGivesTheDefaults) {
  // A directory at the file's path is treated like a missing file.
  std::filesystem::create_directories(prefsFile());
  const PrefsStore prefs;
  EXPECT_EQ(prefs.maxEdge(), 1920);
  EXPECT_EQ(prefs.fps(), 30);
}

TEST_F(PrefsStoreTest, ASetterCreatesTheFolderWritesTheWholeFileAndThenNotifies) {
  PrefsStore prefs;
  int notified = 0;
  bool fileWrittenBeforeNotice = false;
  prefs.addListener([&] {
    ++notified;
    // Checks that the file already exists when the notice arrives, which means the save happens
    // before listeners are called.
    fileWrittenBeforeNotice = base::fileExists(prefsFile());
  });

  prefs.setFps(60);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(fileWrittenBeforeNotice);
  // Written with two-space indentation, no trailing newline, and micDeviceId left out while it has
  // no value.
  EXPECT_EQ(base::readFile(prefsFile()),
            "{\n  \"maxEdge\": 1920,\n  \"fps\": 60,\n  \"cleanDesktop\": false\n}");

  prefs.setMicDeviceId("alsa_input.usb-Blue");
  prefs.setCleanDesktop(true);
  prefs.setMaxEdge(3840);
  EXPECT_EQ(notified, 4);
  EXPECT_EQ(base::readFile(prefsFile()),
            "{\n  \"maxEdge\": 3840,\n  \"fps\": 60,\n  \"cleanDesktop\": true,\n"
            "  \"micDeviceId\": \"alsa_input.usb-Blue\"\n}");

  prefs.setMicDeviceId(std::nullopt);
  // Clearing the device id removes its key from the file.
  EXPECT_EQ(base::readFile(prefsFile()),
            "{\n  \"maxEdge\": 3840,\n  \"fps\": 60,\n  \"cleanDesktop\": true\n}");

  // A new store reading the file gets the saved values back.
  const PrefsStore reread;
  EXPECT_EQ(reread.maxEdge(), 3840);
  EXPECT_EQ(reread.fps(), 60);
  EXPECT_TRUE(reread.cleanDesktop());
  EXPECT_EQ(reread.micDeviceId(), std::nullopt);
}

TEST_F(PrefsStoreTest, UnknownKeysAreNotWrittenBack) {
  writePrefs(R"({"theme": "dark", "fps": 60})");
  PrefsStore prefs;
  prefs.setCleanDesktop(true);
  // Only the four known keys are written, so "theme" is dropped on the next save.
  EXPECT_EQ(base::readFile(prefsFile()),
            "{\n  \"maxEdge\": 1920,\n  \"fps\": 60,\n  \"cleanDesktop\": true\n}");
}

TEST_F(PrefsStoreTest, OverridesStayInMemory) {
  PrefsStore prefs;
  int notified = 0;
  prefs.addListener([&] { ++notified; });
  // Overrides change neither the file nor the listeners.
  prefs.overrideCleanDesktop(true);
  prefs.overrideMicDeviceId("usb-2");
  EXPECT_TRUE(prefs.cleanDesktop());
  EXPECT_EQ(prefs.micDeviceId(), "usb-2");
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(base::fileExists(prefsFile()));
}

TEST_F(PrefsStoreTest, AFailedSaveReachesTheCallerWithTheValueInMemoryAndNobodyNotified) {
  // A file where the folder belongs: the folder cannot be made (this holds for root too).
  std::filesystem::create_directories(prefsFile().parent_path().parent_path());
  // The path where the config folder should be is taken by a file.
  base::writeFileAtomically(prefsFile().parent_path(), "in the way");
  PrefsStore prefs;
  int notified = 0;
  prefs.addListener([&] { ++notified; });
  // The FileError reaches the caller, but the new value stays in memory and no listener is called.
  EXPECT_THROW(prefs.setFps(60), base::FileError);
  EXPECT_EQ(prefs.fps(), 60);
  EXPECT_EQ(notified, 0);

}

}  // namespace

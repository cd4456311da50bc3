// The two files of clean-desktop mode, and engage failures as the application sees them.
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "host/desktop/clean_desktop.h"
#include "host/desktop/clean_desktop_files.h"
#include "tests/host/bridge/capture_bridge_harness.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CleanDesktopFilesTest : public ::testing::Test {
 protected:
  // The subfolder does not exist until createFolder makes it.
  fs::path path() const { return fs::path(folder.path().toStdString()) / "brevanta"; }
  QTemporaryDir folder;
  // folder is declared before files, so it is constructed first and path() can use it in this
  // initialiser.
  CleanDesktopFiles files{path()};
};

TEST_F(CleanDesktopFilesTest, BackdropIsA64PixelSquareOfOneOpaqueColour) {
  const std::string png = renderBackdropPng();
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(QByteArray::fromStdString(png), "PNG"));
  ASSERT_EQ(picture.size(), QSize(64, 64));
  // All 4096 pixels must hold the same opaque colour; the ASSERT stops at the first mismatch and
  // reports its coordinates.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(picture.pixel(x, y), qRgba(33, 38, 43, 255)) << x << "," << y;
    }
  }
}

TEST_F(CleanDesktopFilesTest, WritesWhatIsMissingAndKeepsWhatExists) {
  files.createFolder();
  EXPECT_FALSE(files.engaged());
  files.ensureBackdrop();
  files.markEngaged();
  EXPECT_EQ(base::readFile(files.backdropPath()), renderBackdropPng());
  // A fresh restore record holds an empty wallpapers map, and engaged() turns true only once
  // markEngaged has written it.
  EXPECT_EQ(base::readFile(files.restorePath()), R"({"wallpapers":{}})");
  EXPECT_TRUE(files.engaged());

  // What an earlier run left is reused as it stands.
  const std::string earlierRecord = R"({"wallpapers":{"0":"/home/a/beach.jpg"}})";
  base::writeFileAtomically(files.backdropPath(), "earlier picture");
  base::writeFileAtomically(files.restorePath(), earlierRecord);
  // Existing files are kept as they are: neither ensureBackdrop nor markEngaged overwrites them.
  files.ensureBackdrop();
  files.markEngaged();
  EXPECT_EQ(base::readFile(files.backdropPath()), "earlier picture");
  EXPECT_EQ(base::readFile(files.restorePath()), earlierRecord);

  // clearMark removes only the mark; the backdrop stays, and a second call with nothing to remove
  // does not throw.
  files.clearMark();
  EXPECT_FALSE(files.engaged());
  files.clearMark();  // nothing to remove: no failure
  EXPECT_TRUE(base::fileExists(files.backdropPath()));
}

TEST_F(CleanDesktopFilesTest, FileSystemFailuresNameThePath) {
  // A folder that cannot be made because a file stands in its way.
  base::writeFileAtomically(folder.path().toStdString() + "/blocked", "");
  const CleanDesktopFiles blocked(fs::path(folder.path().toStdString()) / "blocked" / "brevanta");
  try {
    blocked.createFolder();
    FAIL() << "the folder was made";
  } catch (const base::FileError& error) {
    EXPECT_THAT(error.what(), HasSubstr("blocked/brevanta"));
  }

  // A restore file that cannot be written because a folder has its name.
  fs::create_directories(files.restorePath());
  EXPECT_FALSE(files.engaged());
  EXPECT_THROW(files.markEngaged(), base::FileError);
}

// Failures before the backdrop is shown; none of these puts a window on the screen.
class CleanDesktopReplyTest : public ::testing::Test {
 protected:
  CaptureServices services(const fs::path& path) {
    CaptureServices made = testing::fakeServices(world);
    // Each harness gets fake services from the shared world, with only clean-desktop mode backed
    // by real files at path.
    made.cleanDesktop = std::make_unique<CleanDesktop>(path);
    return made;
  }
  QTemporaryDir folder;
  std::shared_ptr<testing::FakeWorld> world = std::make_shared<testing::FakeWorld>();
};

TEST_F(CleanDesktopReplyTest, AFailedEngageAnswersTheFileSystemsTextAndLeavesNoMark) {
  const fs::path base = folder.path().toStdString();
  base::writeFileAtomically(base / "blocked", "");
  fs::create_directories(base / "unwritable" / "clean-desktop-restore.json");
  // The two targets fail at different steps: making a folder under a plain file, and writing a
  // restore file whose name a directory already holds. Either way the reply names the path and
  // leaves no restore file.
  for (const fs::path& target : {base / "blocked" / "brevanta", base / "unwritable"}) {
    testing::BridgeHarness harness(services(target));
    const testing::Reply reply =
        harness.call("cleanDesktop", engine::Value(engine::ValueMap{{"on", true}}));
    EXPECT_EQ(reply.code, "clean_desktop_failed") << target;
    EXPECT_THAT(reply.message.value_or(""), HasSubstr(target.string())) << target;
    EXPECT_FALSE(base::fileExists(target / "clean-desktop-restore.json")) << target;
  }
}

TEST_F(CleanDesktopReplyTest, RestoreWithoutEngageAnswersNullAndWritesNothing) {
  const fs::path path = fs::path(folder.path().toStdString()) / "brevanta";
  testing::BridgeHarness harness(services(path));
  // No arguments, "on" false and the integer 1 all count as turning off. With nothing engaged,
  // that answers null and never creates the folder.
  for (const engine::Value& off : {engine::Value(), engine::Value(engine::ValueMap{{"on", false}}),
                                   engine::Value(engine::ValueMap{{"on", 1}})}) {
    const testing::Reply reply = harness.call("cleanDesktop", off);
    EXPECT_EQ(reply.code, "");
    EXPECT_EQ(reply.value, engine::Value());
  }
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace host

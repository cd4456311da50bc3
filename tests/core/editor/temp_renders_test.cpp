/*
 * Tests the per-user folder for temporary renders and the reservation of file names inside it. The
 * folder lives under TMPDIR, is named after the effective user id, and has mode 0700. A folder
 * with wider permissions, or a symbolic link, at that name is passed over for a fresh folder.
 * Reserving a name takes a number from the given time and moves to the next free number while a
 * name is held. Releasing a reservation removes its files. removeRenders deletes files whose names
 * carry a prefix, but spares any render whose lock file another process has locked.
 */
#include "core/editor/temp_renders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/environment_variable.h"
#include "support/run_task.h"

namespace {

namespace fs = std::filesystem;
using core::temp_renders::kPreviewPrefix;
using core::temp_renders::removeRenders;
using core::temp_renders::RenderReservation;

// Uses lstat, so a symbolic link reports its own mode rather than its target's. The mask keeps
// only the permission bits.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class TempRendersTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

  fs::path temp() const { return temp_.path().toStdString(); }
  // The folder name the code is expected to use for this user when nothing is in the way.
  fs::path usual() const { return temp() / ("brevanta-" + std::to_string(::geteuid())); }

  QTemporaryDir temp_;
  // Declared after temp_, so temp_ already exists when its path is read. TMPDIR points at it for
  // the whole life of the fixture.
  testing_support::EnvironmentVariable tmpdir_{"TMPDIR", temp_.path().toStdString().c_str()};
};

TEST_F(TempRendersTest, MakesAFolderOnlyItsOwnerCanEnter) {
  const fs::path folder = core::temp_renders::folder();
  EXPECT_EQ(folder, usual());
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(core::temp_renders::folder(), folder) << "the same folder on every call";
}

TEST_F(TempRendersTest, AReservedNameIsNotGivenTwiceAndItsLockGoesWithIt) {
  // The time is 1234 ms after the epoch, and that number goes into the file name.
  const std::chrono::system_clock::time_point at{std::chrono::milliseconds(1234)};
  const fs::path folder = core::temp_renders::folder();
  {
    const auto held = RenderReservation::reserve(kPreviewPrefix, at);
    EXPECT_EQ(held.path(), (folder / "brevanta-preview-1234.mp4").string());
    // While 1234 is held, the same time gives 1235, the next number up.
    EXPECT_EQ(RenderReservation::reserve(kPreviewPrefix, at).path(),
              (folder / "brevanta-preview-1235.mp4").string());
  }
  // Leaving the scope drops both reservations, and their files, including any lock files, go with
  // them.
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(RenderReservation::reserve(kPreviewPrefix, at).path(),
            (folder / "brevanta-preview-1234.mp4").string());
}

// Another instance of the program holds its render's lock file from its own process.
TEST_F(TempRendersTest, RendersThatAnotherInstanceIsWritingAreSpared) {
  const fs::path folder = core::temp_renders::folder();
  // A render, together with its hidden ".part" file and its ".lock" file, counts as one unit for
  // removal.
  const fs::path render = folder / "brevanta-preview-77.mp4";
  const fs::path part = folder / ".brevanta-preview-77.mp4.part";
  std::ofstream(part) << "x";
  std::ofstream(folder / "brevanta-preview-76.mp4") << "x";
  QProcess instance;
  // The shell opens the lock file for appending on descriptor 9, takes an exclusive flock, and
  // keeps it while it sleeps. $0 is the path passed after the script.
  instance.start("sh", {"-c", R"(exec 9>>"$0" && flock 9 && exec sleep 60)",
                        QString::fromStdString(render.string() + ".lock")});
  ASSERT_TRUE(instance.waitForStarted());
  // Held once a lock of our own on the file is refused.
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    // Each attempt closes its descriptor, so a lock taken by the test itself never stays held.
    const int fd = ::open((render.string() + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) ::close(fd);
    return held;
  }));

  removeRenders(kPreviewPrefix);
  // The part file of the locked render stays, while the unlocked render 76 is removed.
  EXPECT_TRUE(fs::exists(part));
  EXPECT_FALSE(fs::exists(folder / "brevanta-preview-76.mp4"));

  // Killing the process ends it and releases its lock.
  instance.kill();
  instance.waitForFinished();
  std::ofstream(render) << "x";
  removeRenders(kPreviewPrefix);
  EXPECT_TRUE(fs::is_empty(folder)) << "the render, its temporary file and its lock go once free";
}

TEST_F(TempRendersTest, AFolderThatOthersCanEnterOrALinkIsNeverUsed) {
  fs::create_directory(usual());
  // An existing folder that others can enter is rejected. A new 0700 folder is made directly
  // inside TMPDIR instead.
  fs::permissions(usual(), fs::perms(0755));
  fs::path folder = core::temp_renders::folder();
  EXPECT_NE(folder, usual());
  EXPECT_EQ(folder.parent_path(), temp());
  EXPECT_EQ(modeOf(folder), 0700u);

  fs::remove(usual());
  fs::create_directory(temp() / "elsewhere", temp());
  fs::permissions(temp() / "elsewhere", fs::perms(0700));
  // A link to a private folder is rejected too, and neither the link nor its target is used.
  fs::create_directory_symlink(temp() / "elsewhere", usual());
  folder = core::temp_renders::folder();
  EXPECT_NE(folder, usual());
  EXPECT_NE(folder, temp() / "elsewhere");
}

TEST_F(TempRendersTest, RemovesOnlyFilesNamedWithThePrefixInsideTheFolder) {
  const fs::path folder = core::temp_renders::folder();
  // Of these three names, the code removes the first two and keeps the third, a different kind of
  // render.
  for (const char* name : {"brevanta-preview-1.mp4", "old-brevanta-preview-2.mp4",
                           "brevanta-drive-3.mp4"}) {
    std::ofstream(folder / name) << "x";
  }
  // A directory is left alone even though its name carries the prefix, and so is a matching file
  // outside the folder.
  fs::create_directory(folder / "brevanta-preview-folder");
  std::ofstream(temp() / "brevanta-preview-9.mp4") << "x";

  removeRenders(kPreviewPrefix);
  EXPECT_FALSE(fs::exists(folder / "brevanta-preview-1.mp4"));
  EXPECT_FALSE(fs::exists(folder / "old-brevanta-preview-2.mp4"));
  EXPECT_TRUE(fs::exists(folder / "brevanta-drive-3.mp4"));
  EXPECT_TRUE(fs::exists(folder / "brevanta-preview-folder"));
  EXPECT_TRUE(fs::exists(temp() / "brevanta-preview-9.mp4"));
}

}  // namespace

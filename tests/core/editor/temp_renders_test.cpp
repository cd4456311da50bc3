#include "core/editor/temp_renders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/environment_variable.h"

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class TempRendersTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

  fs::path temp() const { return temp_.path().toStdString(); }
  fs::path usual() const { return temp() / ("brevanta-" + std::to_string(::geteuid())); }

  QTemporaryDir temp_;
  testing_support::EnvironmentVariable tmpdir_{"TMPDIR", temp_.path().toStdString().c_str()};
};

TEST_F(TempRendersTest, MakesAFolderOnlyItsOwnerCanEnter) {
  const fs::path folder = core::temp_renders::folder();
  EXPECT_EQ(folder, usual());
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(core::temp_renders::folder(), folder) << "the same folder on every call";
  EXPECT_EQ(core::temp_renders::renderPath(core::temp_renders::kPreviewPrefix,
                                           std::chrono::system_clock::time_point(
                                               std::chrono::milliseconds(1234))),
            (folder / "brevanta-preview-1234.mp4").string());
}

TEST_F(TempRendersTest, AFolderThatOthersCanEnterOrALinkIsNeverUsed) {
  fs::create_directory(usual());
  fs::permissions(usual(), fs::perms(0755));
  fs::path folder = core::temp_renders::folder();
  EXPECT_NE(folder, usual());
  EXPECT_EQ(folder.parent_path(), temp());
  EXPECT_EQ(modeOf(folder), 0700u);

  fs::remove(usual());
  fs::create_directory(temp() / "elsewhere", temp());
  fs::permissions(temp() / "elsewhere", fs::perms(0700));
  fs::create_directory_symlink(temp() / "elsewhere", usual());
  folder = core::temp_renders::folder();
  EXPECT_NE(folder, usual());
  EXPECT_NE(folder, temp() / "elsewhere");
}

TEST_F(TempRendersTest, RemovesOnlyFilesNamedWithThePrefixInsideTheFolder) {
  const fs::path folder = core::temp_renders::folder();
  for (const char* name : {"brevanta-preview-1.mp4", "old-brevanta-preview-2.mp4",
                           "brevanta-drive-3.mp4"}) {
    std::ofstream(folder / name) << "x";
  }
  fs::create_directory(folder / "brevanta-preview-folder");
  std::ofstream(temp() / "brevanta-preview-9.mp4") << "x";

  core::temp_renders::removeRenders(core::temp_renders::kPreviewPrefix);
  EXPECT_FALSE(fs::exists(folder / "brevanta-preview-1.mp4"));
  EXPECT_FALSE(fs::exists(folder / "old-brevanta-preview-2.mp4"));
  EXPECT_TRUE(fs::exists(folder / "brevanta-drive-3.mp4"));
  EXPECT_TRUE(fs::exists(folder / "brevanta-preview-folder"));
  EXPECT_TRUE(fs::exists(temp() / "brevanta-preview-9.mp4"));
}

}  // namespace

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "services/ai_key_store.h"
#include "services/ai_test_support.h"
#include "support/temporary_home.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using testing_support::failureOf;
using testing_support::isFailureOf;
using testing_support::runTask;

unsigned permissionBits(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// Every test gets a fresh HOME, as the store finds its file through it.
class FileAiKeyStoreTest : public ::testing::Test {
 protected:
  fs::path home() const { return home_.path(); }
  fs::path keyFile() const { return fs::path(home_.configFolder()) / "anthropic.key"; }

 private:
  testing_support::TemporaryHome home_;
};

TEST_F(FileAiKeyStoreTest, WritesTheTrimmedKeyOwnerOnlyAndReadsItBack) {
  FileAiKeyStore store;
  EXPECT_EQ(store.path(), keyFile());
  EXPECT_EQ(runTask(store.read()), std::nullopt);

  runTask(store.write(" \tsk-ant-api03-abc\n"));
  EXPECT_EQ(base::readFile(keyFile()), "sk-ant-api03-abc");
  EXPECT_EQ(permissionBits(keyFile()), 0600u);
  EXPECT_EQ(permissionBits(keyFile().parent_path()), 0700u) << "the folder of the key is private too";
  EXPECT_EQ(runTask(store.read()), "sk-ant-api03-abc");
  // Nothing but the key file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(keyFile().parent_path()), {}), 1);
}

TEST_F(FileAiKeyStoreTest, ReplacesAnEarlierFileAndMakesItOwnerOnly) {
  fs::create_directories(keyFile().parent_path());
  base::writeFileAtomically(keyFile(), "sk-old-key-that-is-longer");
  fs::permissions(keyFile(), fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);

  FileAiKeyStore store;
  runTask(store.write("sk-new"));
  EXPECT_EQ(base::readFile(keyFile()), "sk-new");
  EXPECT_EQ(permissionBits(keyFile()), 0600u);
}

TEST_F(FileAiKeyStoreTest, ReadsTheFileTrimmedAndBlankAsNoKey) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\n", std::nullopt},
      {"", std::nullopt},
      {" \t\r\n\xc2\xa0", std::nullopt},
      {"sk-key\n", "sk-key"},
      {"\xef\xbb\xbf  sk-key \r\n", "sk-key"},
      {"sk key inside", "sk key inside"},
  };
  fs::create_directories(keyFile().parent_path());
  FileAiKeyStore store;
  for (const auto& [contents, key] : cases) {
    SCOPED_TRACE(contents);
    base::writeFileAtomically(keyFile(), contents);
    EXPECT_EQ(runTask(store.read()), key);
  }
}

TEST_F(FileAiKeyStoreTest, ClearRemovesTheFileAndIsQuietWhenThereIsNone) {
  FileAiKeyStore store;
  runTask(store.write("sk-key"));
  runTask(store.clear());
  EXPECT_FALSE(fs::exists(keyFile()));
  runTask(store.clear());
  EXPECT_EQ(runTask(store.read()), std::nullopt);
}

TEST_F(FileAiKeyStoreTest, KeepsThePathItWasMadeWith) {
  FileAiKeyStore store;
  ::setenv("HOME", (home() / "elsewhere").c_str(), 1);
  runTask(store.write("sk-key"));
  EXPECT_EQ(base::readFile(keyFile()), "sk-key");
}

TEST_F(FileAiKeyStoreTest, FailuresReachTheCaller) {
  // The folder cannot be made where a file stands in its way.
  base::writeFileAtomically(home() / ".config", "not a folder");
  FileAiKeyStore store;
  const std::exception_ptr failure = failureOf(store.write("sk-key"));
  EXPECT_TRUE(isFailureOf<base::FileError>(failure));
  EXPECT_NE(testing_support::failureText(failure).find(".config"), std::string::npos);
  EXPECT_EQ(runTask(store.read()), std::nullopt);
}

}  // namespace
}  // namespace services

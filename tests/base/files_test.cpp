/*
 * Tests the file helpers against a real temporary folder: atomic whole-file writes, reads, folder
 * creation, existence checks and picking a free numbered name. Each fixture test gets its own
 * QTemporaryDir, and most tests end by listing the folder to show that only the expected names
 * remain. FileSizeLimit makes a write fail part-way, so the tests can check what a failed
 * replacement leaves behind. The helpers report every failure as FileError, and the tests check
 * the path and OS message in its text.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"

namespace base {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
 protected:
  // QString::toStdString gives UTF-8, the form the std::filesystem calls in these tests receive.
  fs::path folder() const { return fs::path(directory_.path().toStdString()); }

  // Names in the folder, to show that no temporary file stays behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
      names.push_back(entry.path().filename().string());
    }
    // The order of directory_iterator is unspecified, so sorting makes the comparison with a fixed
    // list reliable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits, so the result compares directly with values like 0600. If stat fails,
  // EXPECT_EQ reports it and the zeroed struct gives 0.
  static mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  // QTemporaryDir removes the folder and its contents when it is destroyed, so each test starts
  // with an empty folder.
  QTemporaryDir directory_;
};

// Limits the size of any file this process writes, so a write fails part-way the way a
// full disk makes it fail.
class FileSizeLimit {
 public:
  // Saves the old limit and SIGXFSZ handler so the destructor can restore both. Passing
  // RLIMIT_FSIZE normally raises SIGXFSZ and ends the process; with the signal ignored, the write
  // fails with EFBIG, which the code under test must report. Only the soft limit changes and the
  // hard limit stays as it was.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the handler, so a large write between the two steps cannot meet
  // SIGXFSZ under its default action.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

TEST_F(FilesTest, WritesReadsAndReplacesWholeFiles) {
  const fs::path path = folder() / "take.json";
  // The explicit length 14 keeps the embedded NUL and the bytes after it, which a plain literal
  // would cut off.
  const std::string binary("bytes\0with\xFFnul", 14);
  const std::string large(300000, 'x');
  for (const std::string& contents : {std::string("first"), binary, large, std::string()}) {
    writeFileAtomically(path, contents);
    EXPECT_EQ(readFile(path), contents);
  }
  // A single entry shows that every temporary file from the four writes was either renamed into
  // place or removed.
  EXPECT_EQ(entries(), std::vector<std::string>{"take.json"});
}

// Writing through a link replaces the file it points to and keeps the link. A dangling link gets
// its target created. A link to itself cannot be resolved, so the write raises FileError and adds
// nothing to the folder.
TEST_F(FilesTest, WritesThroughASymbolicLink) {
  const fs::path target = folder() / "real.json";
  const fs::path link = folder() / "link.json";
  writeFileAtomically(target, "old");
  // The target is relative, so it resolves against the folder that holds the link.
  fs::create_symlink("real.json", link);
  writeFileAtomically(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(target), "new");

  const fs::path dangling = folder() / "dangling.json";
  fs::create_symlink("later.json", dangling);
  writeFileAtomically(dangling, "made");
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(readFile(folder() / "later.json"), "made");

  const fs::path loop = folder() / "loop.json";
  fs::create_symlink("loop.json", loop);
  EXPECT_THROW(writeFileAtomically(loop, "never"), FileError);
  EXPECT_EQ(entries(), (std::vector<std::string>{"dangling.json", "later.json", "link.json",
                                                 "loop.json", "real.json"}));
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileWhole) {
  const fs::path path = folder() / "prefs.json";
  writeFileAtomically(path, "old contents");
  {
    // Scoped so the size limit and signal handler are restored before the file is read back.
    const FileSizeLimit limit(64);
    EXPECT_THROW(writeFileAtomically(path, std::string(4096, 'n')), FileError);
  }
  // The failed 4096-byte write must leave the old contents in place and no temporary file behind.
  EXPECT_EQ(readFile(path), "old contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"prefs.json"});
}

// A folder with something inside takes the target name, so the write cannot put its file there.
// The error must name the path, the folder and its contents must be unchanged, and no temporary
// file may remain.
TEST_F(FilesTest, FailedRenameRemovesTheTemporaryFile) {
  const fs::path blocked = folder() / "occupied";
  fs::create_directories(blocked / "inside");
  try {
    writeFileAtomically(blocked, "data");
    FAIL() << "no failure";
  } catch (const FileError& failure) {
    EXPECT_NE(std::string(failure.what()).find(blocked.string()), std::string::npos)
        << failure.what();
  }
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_EQ(entries(), std::vector<std::string>{"occupied"});
}

TEST_F(FilesTest, WriteIntoAMissingOrReadOnlyFolderFails) {
  EXPECT_THROW(writeFileAtomically(folder() / "missing" / "file", "x"), FileError);
  // The missing-folder check runs first so it runs even as root, whom permission bits do not stop.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const fs::path path = folder() / "locked" / "file";
  fs::create_directories(path.parent_path());
  writeFileAtomically(path, "old");
  // Read and execute only, so no entry can be created or renamed inside the folder; the old file
  // must survive the failed write.
  fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(writeFileAtomically(path, "new"), FileError);
  // Write permission comes back before the read so QTemporaryDir can delete the folder later.
  fs::permissions(path.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(readFile(path), "old");
}

TEST_F(FilesTest, OwnerOnlyFilesAreNeverReadableByOthers) {
  // With the mask at 0, the checked modes are exactly what the code asks for. ownerOnly must give
  // 0600 both for a new file and for a replacement of one widened to 0644.
  const mode_t previousMask = ::umask(0);
  const fs::path secret = folder() / "tokens.json";
  writeFileAtomically(secret, "secret", FileMode::ownerOnly);
  EXPECT_EQ(modeOf(secret), 0600u);
  ::chmod(secret.c_str(), 0644);
  writeFileAtomically(secret, "rotated", FileMode::ownerOnly);
  EXPECT_EQ(modeOf(secret), 0600u);

  // An ordinary file is created by the umask and keeps the mode it already has.
  const fs::path ordinary = folder() / "index.html";
  writeFileAtomically(ordinary, "1");
  // With no mask, a new ordinary file gets all read and write bits, 0666.
  EXPECT_EQ(modeOf(ordinary), 0666u);
  ::chmod(ordinary.c_str(), 0640);
  writeFileAtomically(ordinary, "2");
  EXPECT_EQ(modeOf(ordinary), 0640u);
  ::umask(previousMask);
}

// The failure text has the form "Cannot open file, path = '<path>' (OS Error: <system message>)".
// Reading the folder itself must also raise FileError.
TEST_F(FilesTest, ReadFailuresNameThePath) {
  const fs::path missing = folder() / "absent.txt";
  try {
    readFile(missing);
    FAIL() << "no failure";
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Cannot open file, path = '" + missing.string() +
                  "' (OS Error: No such file or directory)");
  }
  EXPECT_THROW(readFile(folder()), FileError);
}

// createFolders succeeds when the folder already exists. When a plain file sits where a parent
// folder should be, it raises FileError prefixed "Creation failed" with the requested path. Only
// the prefix is checked, so the OS message is left open.
TEST_F(FilesTest, CreateFoldersMakesEveryMissingParentOrSaysWhy) {
  const fs::path nested = folder() / "a" / "b" / "c";
  createFolders(nested);
  createFolders(nested);  // there already
  EXPECT_TRUE(fs::is_directory(nested));

  writeFileAtomically(folder() / "file", "in the way");
  const fs::path blocked = folder() / "file" / "sub";
  try {
    createFolders(blocked);
    FAIL() << "no failure";
  } catch (const FileError& failure) {
    EXPECT_TRUE(std::string(failure.what()).starts_with("Creation failed, path = '" +
                                                        blocked.string() + "' (OS Error: "))
        << failure.what();
  }
}

// fileExists follows links and is true only when the final target exists and is not a folder. A
// link to a folder, a dangling link and a missing path all give false.
TEST_F(FilesTest, ExistsMeansSomethingOtherThanAFolder) {
  const fs::path file = folder() / "file";
  writeFileAtomically(file, "x");
  fs::create_directory(folder() / "dir");
  fs::create_symlink(file, folder() / "link-to-file");
  fs::create_symlink(folder() / "dir", folder() / "link-to-dir");
  fs::create_symlink(folder() / "gone", folder() / "dangling");
  EXPECT_TRUE(fileExists(file));
  EXPECT_TRUE(fileExists(folder() / "link-to-file"));
  EXPECT_FALSE(fileExists(folder() / "dir"));
  EXPECT_FALSE(fileExists(folder() / "link-to-dir"));
  EXPECT_FALSE(fileExists(folder() / "dangling"));
  EXPECT_FALSE(fileExists(folder() / "nothing"));
}

// firstFreeName calls candidate with 1, 2, 3 and so on, and returns the first name the second
// function does not report as taken. With everything below "take 4" taken, it tries 1 to 3 and
// returns "take 4". When every name is taken, it gives up after kMaxNameCandidates tries and
// raises FileError naming the first candidate.
TEST(FirstFreeName, TriesNumberedNamesInTurnAndGivesUp) {
  const auto candidate = [](int number) { return "take " + std::to_string(number); };
  EXPECT_EQ(firstFreeName(candidate, [](const std::string&) { return false; }), "take 1");
  EXPECT_EQ(firstFreeName(candidate, [](const std::string& name) { return name < "take 4"; }),
            "take 4");
  int tried = 0;
  try {
    // The comma expression counts each call and still answers true, so every candidate looks
    // taken.
    firstFreeName(candidate, [&](const std::string&) { return ++tried, true; });
    // ADD_FAILURE, unlike FAIL, does not return, so the count check below still runs.
    ADD_FAILURE() << "a name was found where none is free";
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "No free file name, path = 'take 1' (OS Error: File exists)");
  }
  EXPECT_EQ(tried, kMaxNameCandidates);
}

}  // namespace
}  // namespace base

/*
 * Tests SidecarEditor's reading and writing of .quorvane.json project files, along with the path
 * helpers sidecarPathFor, mediaPathOf and baseNameOf. Each fixture test works in its own
 * QTemporaryDir. put writes raw bytes there and returns the path, which the editor then reads or
 * overwrites. The checks cover the written layout, files left untouched after failed writes, exact
 * error texts, and the rule that only regular files up to kMaxSidecarBytes are read.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "core/model/sidecar_editor.h"

namespace core {
namespace {

namespace fs = std::filesystem;

class SidecarEditorTest : public testing::Test {
 protected:
  std::string pathOf(const std::string& name) const {
    return (fs::path(directory_.path().toStdString()) / name).string();
  }

  std::string put(const std::string& name, const std::string& bytes) const {
    const std::string path = pathOf(name);
    // The temporary stream is flushed and closed at the end of this statement, so the whole file
    // exists before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  QTemporaryDir directory_;
};

// This minimal document has no specVersion; a write puts "specVersion": "0.2" first.
constexpr const char* kSmallFile =
    R"({"generator": "g", "media": {"file": "T.mp4", "durationMs": 2000},
        "segments": [{"id": "seg_01", "sourceInMs": 0, "sourceOutMs": 2000}],
        "order": ["seg_01"], "createdAt": "x"})";

TEST_F(SidecarEditorTest, WritesTwoSpaceDocumentWithoutTrailingNewlineAndReadsItBack) {
  const std::string path = put("T.quorvane.json", kSmallFile);
  Sidecar sidecar = SidecarEditor::read(path);
  sidecar.aiTitle = "Title";
  SidecarEditor::write(path, sidecar);

  const std::string written = base::readFile(path);
  // 28 characters cover the opening brace, the line feed, two spaces, "specVersion": "0.2", the
  // comma, the line feed and the next line's two-space indent.
  EXPECT_EQ(written.substr(0, 28), "{\n  \"specVersion\": \"0.2\",\n  ");
  EXPECT_EQ(written.back(), '}');
  EXPECT_EQ(SidecarEditor::read(path), sidecar);
  // Only the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_.path().toStdString()),
                          fs::directory_iterator()),
            1);
}

TEST_F(SidecarEditorTest, UnwritableDocumentLeavesTheOldFile) {
  const std::string path = put("T.quorvane.json", kSmallFile);
  Sidecar unwritable = SidecarEditor::read(path);
  // This fault makes the document unwritable, so write throws TypeError before the file's old
  // bytes are changed.
  unwritable.orderFault = "type 'int' is not a subtype of type 'String' in type cast";
  EXPECT_THROW(SidecarEditor::write(path, unwritable), base::TypeError);
  EXPECT_EQ(base::readFile(path), kSmallFile);
}

TEST_F(SidecarEditorTest, WriteRefusedByTheFolderLeavesTheOldFile) {
  const std::string path = put("T.quorvane.json", kSmallFile);
  const std::string folder = directory_.path().toStdString();
  // Mode 0500 takes write permission off the folder itself, so the write must fail with FileError.
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  // A user whose rights ignore modes still reports the folder as writable, so the refusal is only
  // expected when access fails.
  const bool modesApply = ::access(folder.c_str(), W_OK) != 0;
  if (modesApply) {
    EXPECT_THROW(SidecarEditor::write(path, SidecarEditor::read(path)), base::FileError);
  }
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(base::readFile(path), kSmallFile);
  if (!modesApply) GTEST_SKIP() << "running with rights that ignore folder modes";
}

TEST_F(SidecarEditorTest, UnreadableFilesFailWithAReadableText) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expectedStart;
  };
  const Case cases[] = {
      {"latin1.quorvane.json",
       std::string(R"({"media": {"file": "Caf)") + "\xE9" + R"(.mp4", "durationMs": 1}})",
       "FormatException: Failed to decode data using encoding 'utf-8', path = '"},
      {"syntax.quorvane.json", R"({"media": )", "FormatException: "},
      {"array.quorvane.json", "[]",
       "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>' in type cast"},
  };
  for (const Case& c : cases) {
    try {
      SidecarEditor::read(put(c.name, c.bytes));
      // This is reached only when read failed to throw.
      ADD_FAILURE() << c.name << " read";
    } catch (const base::Failure& failure) {
      EXPECT_TRUE(std::string(failure.what()).starts_with(c.expectedStart))
          << c.name << ": " << failure.what();
    }
  }
  // A file that does not exist fails with FileError rather than a format error.
  EXPECT_THROW(SidecarEditor::read(pathOf("missing.quorvane.json")), base::FileError);
}

// A name given from outside may stand for something that is not a file: reading it must
// neither block (a FIFO without a writer) nor run without end (a device), nor take in a
// file far larger than any project file.
TEST_F(SidecarEditorTest, OnlyRegularFilesUpTo64MiBAreRead) {
  const std::string fifo = pathOf("fifo.quorvane.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = pathOf("zero.quorvane.json");
  // The link leads to a device that yields bytes without end, so following it must be refused as
  // not regular.
  fs::create_symlink("/dev/zero", device);
  const std::string huge = put("huge.quorvane.json", kSmallFile);
  fs::resize_file(huge, kMaxSidecarBytes + 1);  // sparse: no 64 MiB written
  std::string padded = kSmallFile;
  // Trailing spaces pad the file to exactly kMaxSidecarBytes while keeping it valid JSON.
  padded.resize(kMaxSidecarBytes, ' ');
  const std::string largest = put("largest.quorvane.json", padded);

  const std::pair<std::string, const char*> refused[] = {
      {fifo, "not a regular file"}, {device, "not a regular file"}, {huge, "larger than 64 MiB"}};
  for (const auto& [path, reason] : refused) {
    try {
      SidecarEditor::read(path);
      ADD_FAILURE() << path << " read";
    } catch (const base::FileError& failure) {
      // The whole message is compared, including the path and the reason in parentheses.
      EXPECT_EQ(std::string(failure.what()),
                "Cannot read file, path = '" + path + "' (OS Error: " + reason + ")");
    }
  }
  EXPECT_EQ(SidecarEditor::read(largest).file, "T.mp4") << "the limit itself is allowed";
}

TEST(SidecarPathTest, DerivesProjectFileMediaAndBaseNames) {
  // Only the last extension of the file name is replaced. A dot in a folder name is ignored, and a
  // path that already ends in .quorvane.json is kept as is.
  const std::pair<const char*, const char*> sidecarPaths[] = {
      {"/a/b/Take.mp4", "/a/b/Take.quorvane.json"},
      {"/a/b/Take.quorvane.json", "/a/b/Take.quorvane.json"},
      {"/a/b.c/Take", "/a/b.c/Take.quorvane.json"},
      {"/a/b/Take.final.mov", "/a/b/Take.final.quorvane.json"},
      {"Take", "Take.quorvane.json"},
      {"Take.mp4", "Take.quorvane.json"},
  };
  for (const auto& [path, expected] : sidecarPaths) {
    EXPECT_EQ(SidecarEditor::sidecarPathFor(path), expected) << path;
  }

  Sidecar sidecar{.file = "Demo take.mp4"};
  EXPECT_EQ(SidecarEditor::mediaPathOf("/x/Demo take.quorvane.json", sidecar), "/x/Demo take.mp4");
  // For a sidecar path with no folder, the media path is given relative to "./".
  EXPECT_EQ(SidecarEditor::mediaPathOf("Demo take.quorvane.json", sidecar), "./Demo take.mp4");
  // baseNameOf drops both the folder and the .quorvane.json suffix.
  EXPECT_EQ(SidecarEditor::baseNameOf("/x/Demo take.quorvane.json"), "Demo take");
  EXPECT_EQ(SidecarEditor::baseNameOf("Demo.quorvane.json"), "Demo");
}

}  // namespace
}  // namespace core

/*
 * Tests that finalizeFragmentedMp4 rewrites a fragmented MP4 in place so that its top-level boxes
 * become ftyp, mdat and moov, and that it still reads exactly as before. Each clip is made with
 * the ffmpeg command line and copied. The copy is finalized, then compared through ffprobe and
 * ffmpeg's framemd5 against the untouched fragmented file. Another test puts back 16 bytes to show
 * how the file reads if a crash comes before the finalizer's last write. A third requires a reason
 * text and unchanged bytes for each file the finalizer refuses.
 */
#include "host/media/fragmented_mp4_finalizer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "base/file_descriptor.h"
#include "base/files.h"
#include "host/media/mp4_boxes.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using media_fixtures::ScratchFolder;

// What readers take from a file: every packet's stream, times, size and flags, the streams'
// parameters, and every decoded picture's and sound frame's checksum. Not the packets'
// durations: read from fragments, the first and last of a track are guessed.
struct Reading {
  // One CSV line per packet: stream index, pts, dts, size and flags.
  QByteArray packets;
  QByteArray streams;
  // One framemd5 line per decoded frame of every stream, since "-map 0" takes them all.
  QByteArray decoded;
};

Reading readingOf(const fs::path& file) {
  return {media_fixtures::run(
              "ffprobe", {"-v", "error", "-show_entries", "packet=stream_index,pts,dts,size,flags",
                          "-of", "csv=p=0", file.string()}),
          media_fixtures::run("ffprobe", {"-v", "error", "-show_entries",
                                          "stream=index,codec_name,profile,width,height,pix_fmt,"
                                          "r_frame_rate,sample_rate,channels,time_base,start_time",
                                          "-of", "csv=p=0", file.string()}),
          media_fixtures::ffmpeg({"-i", file.string(), "-map", "0", "-f", "framemd5", "-"})};
}

void expectSameReading(const fs::path& expected, const fs::path& actual) {
  const Reading before = readingOf(expected);
  const Reading after = readingOf(actual);
  // Without this, two files that both yield no packets would compare equal and pass.
  EXPECT_FALSE(before.packets.isEmpty());
  EXPECT_EQ(before.packets, after.packets);
  EXPECT_EQ(before.streams, after.streams);
  EXPECT_EQ(before.decoded, after.decoded);
}

// Top-level boxes with their offsets, listed through an open read-only descriptor sized by the
// file's length.
std::vector<mp4::FileBox> boxesOf(const fs::path& file) {
  const base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  return mp4::boxesOfFile(fd.get(), fs::file_size(file));
}

// Three seconds of a moving picture and a tone, fragmented with `options`.
fs::path fragmentedClip(const fs::path& path, const std::vector<std::string>& options) {
  // With "-g 30" at 30 fps, each second of the three holds one keyframe.
  std::vector<std::string> arguments = {
      "-f",      "lavfi",    "-i",   "testsrc2=size=160x120:rate=30",
      "-f",      "lavfi",    "-i",   "sine=frequency=440:sample_rate=48000",
      "-t",      "3",        "-c:v", "libx264",
      "-preset", "veryfast", "-g",   "30",
      "-c:a",    "aac"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(path.string());
  media_fixtures::ffmpeg(arguments);
  return path;
}

// Same as an "-bf 0" clip with no B-frames: an empty moov up front, then fragments of at most
// 1000000 microseconds, which is one second each.
const std::vector<std::string> kAsRecorded = {
    "-bf", "0", "-movflags", "+empty_moov+default_base_moof", "-frag_duration", "1000000"};

// The file cut back to the start of its last fragment, as a crash leaves it once the torn
// fragment is cut away: no random access index at its end.
void cutBeforeLastFragment(const fs::path& file) {
  const std::vector<mp4::FileBox> boxes = boxesOf(file);
  // Searching from the end finds the last moof, so everything from its offset on is cut, along
  // with any index behind it.
  const auto last = std::find_if(boxes.rbegin(), boxes.rend(),
                                 [](const auto& box) { return box.type == "moof"; });
  fs::resize_file(file, last->offset);
}

struct Layout {
  const char* name;
  std::vector<std::string> options;
  // When true, the clip loses its last fragment before it is finalized.
  bool cutShort = false;
};

TEST(FinalizeFragmentedMp4, BecomesRegularAndReadsExactlyAsTheFragments) {
  const Layout layouts[] = {
      {"as the recorder writes parts", kAsRecorded},
      {"cut short by a crash", kAsRecorded, true},
      {"with B-frames, a fragment per keyframe",
       {"-bf", "3", "-movflags", "+frag_keyframe+empty_moov+default_base_moof"}},
  };
  ScratchFolder folder;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const fs::path fragmented = fragmentedClip(folder / "fragmented.mp4", layout.options);
    if (layout.cutShort) cutBeforeLastFragment(fragmented);
    const fs::path take = folder / "take.mp4";
    // The loop reuses both names for each layout, so the copy must overwrite the previous take.
    fs::copy_file(fragmented, take, fs::copy_options::overwrite_existing);

    // nullopt means success; a failure would return its reason text.
    EXPECT_EQ(finalizeFragmentedMp4(take), std::nullopt);

    EXPECT_EQ(media_fixtures::topLevelBoxTypes(take),
              (std::vector<std::string>{"ftyp", "mdat", "moov"}));
    expectSameReading(fragmented, take);
    // The container duration may drift by at most a millisecond.
    EXPECT_NEAR(media_fixtures::durationOf(take), media_fixtures::durationOf(fragmented), 0.001);
  }
}

// Until the last write the appended index goes unread: a crash before it leaves the file
// the fragmented one it was.
TEST(FinalizeFragmentedMp4, BeforeItsLastWriteTheFileReadsAsTheFragments) {
  ScratchFolder folder;
  const fs::path fragmented = fragmentedClip(folder / "fragmented.mp4", kAsRecorded);
  const fs::path take = folder / "take.mp4";
  fs::copy_file(fragmented, take);
  ASSERT_EQ(finalizeFragmentedMp4(take), std::nullopt);

  const std::string original = base::readFile(fragmented);
  // The second top-level box of the fragmented file, which follows ftyp.
  const std::size_t moovOffset = boxesOf(fragmented)[1].offset;
  std::string interrupted = base::readFile(take);
  // Putting back the original's 16 bytes at that offset stands for the finalizer's last write
  // never happening.
  interrupted.replace(moovOffset, 16, original, moovOffset, 16);
  // The finalized file must then begin with the whole original, so everything else it added lies
  // past the original's end.
  ASSERT_EQ(interrupted.compare(0, original.size(), original), 0)
      << "only 16 bytes of the file change";
  base::writeFileAtomically(take, interrupted);

  expectSameReading(fragmented, take);
}

TEST(FinalizeFragmentedMp4, LeavesWhatItCannotCarryOverAsItWas) {
  ScratchFolder folder;
  const fs::path fragmented = fragmentedClip(folder / "fragmented.mp4", kAsRecorded);
  const fs::path torn = folder / "torn.mp4";
  fs::copy_file(fragmented, torn);
  // Cutting 3000 bytes off the end leaves the last box claiming more bytes than remain.
  fs::resize_file(torn, fs::file_size(torn) - 3000);
  const fs::path regular = folder / "regular.mp4";
  // A plain stream copy gives a regular MP4 that is not laid out as ftyp then moov at the start.
  media_fixtures::ffmpeg({"-i", fragmented.string(), "-c", "copy", regular.string()});
  const fs::path editList = fragmentedClip(
      folder / "edit-list.mp4", {"-bf", "3", "-use_editlist", "1", "-movflags",
                                 "+frag_keyframe+empty_moov+default_base_moof+delay_moov"});
  const fs::path negativeOffsets =
      fragmentedClip(folder / "negative-offsets.mp4",
                     {"-bf", "3", "-movflags",
                      "+frag_keyframe+empty_moov+default_base_moof+negative_cts_offsets"});
  const fs::path text = folder / "notes.mp4";
  base::writeFileAtomically(text, "not a movie at all");

  // Each file is paired with a phrase its reason text must contain.
  const std::pair<fs::path, const char*> cases[] = {
      {torn, "runs past the end"}, {regular, "no ftyp and moov at the start"},
      {editList, "an edit list"},  {negativeOffsets, "negative composition offsets"},
      {text, "runs past the end"}, {folder / "missing.mp4", "No such file"},
  };
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file.filename().string());
    // A missing file counts as the empty string both before and after, so the check still holds
    // when it stays absent.
    const std::string before = fs::exists(file) ? base::readFile(file) : "";
    const std::optional<std::string> reason = finalizeFragmentedMp4(file);
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(why), std::string::npos) << *reason;
    // A refusal must leave the bytes exactly as they were.
    EXPECT_EQ(fs::exists(file) ? base::readFile(file) : "", before);
  }
}

}  // namespace
}  // namespace host

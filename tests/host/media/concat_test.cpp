/*
 * Tests Exporter::concat, which joins the recorder's parts into one take. recordingParts writes
 * three clips of known colour and sound, and concat joins them into a target file.
 * expectJoinedInStep then checks the total length, the colour on each side of each join, and that
 * a picture begins at each join. It also checks that sound and silence change exactly where the
 * picture does. Parts whose sizes differ must still join in step, and a missing part or an empty
 * list must throw before the existing target is changed.
 */
#include <algorithm>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "host/contract/capture_error.h"
#include "host/linux/ff_error.h"
#include "host/media/exporter.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::durationOf;
using media_fixtures::loudness;
using media_fixtures::makeClip;
using media_fixtures::monoSamples;
using media_fixtures::near;
using media_fixtures::pixelAt;
using media_fixtures::Rgb;
using media_fixtures::ScratchFolder;

// Three parts as the recorder writes them: red with a tone (4 s), green and silent
// (2.5 s), blue with a tone (6 s).
std::vector<std::filesystem::path> recordingParts(const ScratchFolder& folder, int greenWidth = 320) {
  // The lengths 4 + 2.5 + 6 give a 12.5 s take with joins at 4 s and 6.5 s. A tone of 0 makes the
  // middle part silent, and a greenWidth other than 320 gives that part a different picture size
  // from the others.
  return {makeClip(folder / "part-0.mp4", {.seconds = 4, .color = "red", .tones = {440}}),
          makeClip(folder / "part-1.mp4", {.seconds = 2.5, .width = greenWidth, .color = "0x008000", .tones = {0}}),
          makeClip(folder / "part-2.mp4", {.seconds = 6, .color = "blue", .tones = {660}})};
}

// Start times of the packets of the first stream of `type` ("v" or "a"), in seconds.
std::vector<double> packetStarts(const std::filesystem::path& path, const std::string& type) {
  // With csv=p=0, ffprobe prints one bare pts_time per line, one line per packet of the chosen
  // stream.
  const QByteArray out = media_fixtures::run("ffprobe", {"-v", "error", "-select_streams", type + ":0",
                                                         "-show_entries", "packet=pts_time", "-of", "csv=p=0",
                                                         path.string()});
  std::vector<double> starts;
  for (const QByteArray& line : out.trimmed().split('\n')) starts.push_back(line.toDouble());
  std::sort(starts.begin(), starts.end());
  return starts;
}

// The search needs no order, so it works on the list whether or not it is sorted.
bool hasStartNear(const std::vector<double>& starts, double seconds, double tolerance) {
  return std::any_of(starts.begin(), starts.end(), [&](double s) { return std::abs(s - seconds) <= tolerance; });
}

void expectJoinedInStep(const std::filesystem::path& take) {
  // 12.5 s is 4 + 2.5 + 6.
  EXPECT_NEAR(durationOf(take), 12.5, 0.05);
  struct Moment {
    double seconds;
    Rgb color;
  };
  // Each moment lies 0.1 s before or after a join at 4 s or 6.5 s, or just before the end, so a
  // join more than a tenth of a second off shows the wrong colour.
  for (const Moment& m : {Moment{3.9, {255, 0, 0}}, Moment{4.1, {0, 128, 0}}, Moment{6.4, {0, 128, 0}},
                          Moment{6.6, {0, 0, 255}}, Moment{12.4, {0, 0, 255}}}) {
    EXPECT_TRUE(near(pixelAt(take, m.seconds, 160, 120), m.color)) << "at " << m.seconds << " s";
  }
  const auto frames = packetStarts(take, "v");
  // A 1 ms tolerance means each part's first picture must start on its join, not merely near it.
  for (double join : {0.0, 4.0, 6.5}) EXPECT_TRUE(hasStartNear(frames, join, 0.001)) << "a picture at " << join;
  const auto samples = monoSamples(take);
  EXPECT_GT(loudness(samples, 3.9, 3.98), 0.03);
  // Each window keeps 20 to 30 ms clear of the joins, so only the body of each part is measured,
  // not its edges.
  EXPECT_LT(loudness(samples, 4.03, 6.47), 0.003) << "the silent part sits between 4 s and 6.5 s";
  EXPECT_GT(loudness(samples, 6.52, 6.6), 0.03);
  // At 48000 mono samples a second, 12.5 s is 600000 samples, so the sound must last exactly as
  // long as the picture.
  EXPECT_NEAR(samples.size() / 48000.0, 12.5, 0.05);
}

TEST(Concat, JoinsPartsByCopyingTheirSamplesInStep) {
  ScratchFolder folder;
  const auto parts = recordingParts(folder);
  const auto take = folder / "take.mp4";
  // Stale content sits at the target beforehand, so the test shows that concat replaces an
  // existing file.
  std::ofstream(take) << "an older take";
  Exporter::concat(parts, take);
  expectJoinedInStep(take);
  // The digest matches the parts taken together, so the picture was copied sample for sample
  // rather than re-encoded.
  EXPECT_EQ(media_fixtures::videoDigest(take), media_fixtures::videoDigest(parts));
  // Each part's sound begins exactly at its join too: its encoder-delay packet is left
  // out, so joins do not drift.
  const auto sound = packetStarts(take, "a");
  for (double join : {0.0, 4.0, 6.5}) EXPECT_TRUE(hasStartNear(sound, join, 0.001)) << "sound at " << join;
  EXPECT_EQ(media_fixtures::streamsOf(take), (std::vector<std::string>{"h264,video", "aac,audio"}));
  // The parts are left for the recorder to remove; no temporary file stays behind.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"part-0.mp4", "part-1.mp4", "part-2.mp4", "take.mp4"}));
}

TEST(Concat, ReencodesPartsWhoseParametersDiffer) {
  ScratchFolder folder;
  // The green part is 640 wide while the others are 320, so the parts cannot be copied as they
  // are. Yet the joins must still fall in the same place.
  const auto parts = recordingParts(folder, 640);
  const auto take = folder / "take.mp4";
  Exporter::concat(parts, take);
  expectJoinedInStep(take);
}

TEST(Concat, AMissingPartFailsBeforeTheTargetIsTouched) {
  ScratchFolder folder;
  const auto part = makeClip(folder / "part-0.mp4", {.seconds = 1});
  const auto take = folder / "take.mp4";
  std::ofstream(take) << "an older take";
  // A part that does not exist throws ff::Error, while an empty list throws CaptureError.
  EXPECT_THROW(Exporter::concat({part, folder / "part-1.mp4"}, take), ff::Error);
  EXPECT_THROW(Exporter::concat({}, take), CaptureError);
  // Neither failed call leaves a file behind, and the old take keeps its exact size.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"part-0.mp4", "take.mp4"}));
  EXPECT_EQ(std::filesystem::file_size(take), std::string("an older take").size());
}

}  // namespace
}  // namespace host

/*
 * Tests for the export look and for Exporter::exportCut. The Look tests cover parsing a colour and
 * reading a look from a value map. The LookGeometry tests check the picture's placement, scale and
 * rounding against worked sizes. The end-to-end tests export clips made in a ScratchFolder and
 * check the results by pixel colour, loudness, duration and stream list. A look draws the picture
 * on a ground colour with rounded corners, and a negative margin enlarges it instead. Without a
 * look, exact spans are copied and other spans are re-encoded. Failures leave the folder as it
 * was.
 */
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "engine/value.h"
#include "host/media/export_look.h"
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
using media_fixtures::videoDigest;

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 128, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kBlack{0, 0, 0};

// A colour is exactly six hexadecimal digits with at most one leading hash. Any other length, a
// second hash, a non-hex digit, a sign or a space gives no colour.
TEST(LookColor, ReadsSixHexadecimalDigitsWithOrWithoutOneHash) {
  struct Case {
    const char* text;
    std::optional<Rgb> expected;
  };
  const Case cases[] = {
      {"#1a2B3c", Rgb{0x1a, 0x2b, 0x3c}}, {"FFA500", Rgb{255, 165, 0}}, {"#000000", Rgb{0, 0, 0}},
      {"#12345", std::nullopt},            {"#1234567", std::nullopt},   {"##123456", std::nullopt},
      {"#12345g", std::nullopt},           {"", std::nullopt},           {"#", std::nullopt},
      {"#-12345", std::nullopt},           {"#12 456", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto color = Look::color(c.text);
    // Presence is compared first, so the dereferences below never read an empty optional.
    ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.text;
    if (color) {
      EXPECT_EQ(color->red, c.expected->red);
      EXPECT_EQ(color->green, c.expected->green);
      EXPECT_EQ(color->blue, c.expected->blue);
    }
  }
}

TEST(LookFrom, NeedsAGroundColourAndReadsOnlyIntegers) {
  using engine::Value;
  using engine::ValueMap;
  // paddingPx and cornerRadiusPx land in padding and cornerRadius.
  const auto look = Look::from(ValueMap{{"ground", "#102030"}, {"paddingPx", 32}, {"cornerRadiusPx", 12}});
  ASSERT_TRUE(look);
  EXPECT_EQ(look->ground, (host::Rgb{0x10, 0x20, 0x30}));
  EXPECT_EQ(look->padding, 32);
  EXPECT_EQ(look->cornerRadius, 12);

  // A fractional padding and a string radius are not read. Both fall back to 0, and the look
  // itself is still made.
  const auto fractional = Look::from(ValueMap{{"ground", "#102030"}, {"paddingPx", 32.5}, {"cornerRadiusPx", "12"}});
  ASSERT_TRUE(fractional);
  EXPECT_EQ(fractional->padding, 0);
  EXPECT_EQ(fractional->cornerRadius, 0);

  // Without a valid ground string there is no look. A five-digit string, an integer, or a missing
  // ground each fail.
  EXPECT_FALSE(Look::from(ValueMap{{"ground", "#10203"}, {"paddingPx", 32}}));
  EXPECT_FALSE(Look::from(ValueMap{{"ground", 0x102030}, {"paddingPx", 32}}));
  EXPECT_FALSE(Look::from(ValueMap{{"paddingPx", 32}}));
}

TEST(LookGeometry, CapsTheMarginAndKeepsTheAspectRatio) {
  struct Case {
    int width, height;
    double padding, radius;
    double p, scale;
    int x, y, w, h, rounding;
  };
  // Sizes rounded to even pixels for 4:2:0 video.
  const Case cases[] = {
      {1920, 1080, 32, 12, 32, 0.94074, 56, 32, 1806, 1016, 24},
      {1920, 1080, 400, 12, 270, 0.5, 480, 270, 960, 540, 24},
      {1080, 1920, 32, 12, 32, 0.94074, 32, 56, 1016, 1806, 24},
      {1280, 800, 0, 0, 0, 1, 0, 0, 1280, 800, 0},
  };
  for (const auto& c : cases) {
    // The ground is left default, because the geometry does not depend on it.
    const auto g = LookGeometry::compute(c.width, c.height, Look{{}, c.padding, c.radius});
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " padding " + std::to_string(c.padding));
    EXPECT_DOUBLE_EQ(g.padding, c.p);
    EXPECT_NEAR(g.scale, c.scale, 1e-5);
    const std::array<int, 5> seen{g.x, g.y, g.width, g.height, g.cornerRadius};
    const std::array<int, 5> expected{c.x, c.y, c.w, c.h, c.rounding};
    EXPECT_EQ(seen, expected);
  }
  // A negative margin enlarges the picture: the frame shows its middle, cropped from the
  // source and scaled up to the frame, however large the margin.
  const auto enlarged = LookGeometry::compute(1920, 1080, Look{{}, -1e9, 0});
  EXPECT_GT(enlarged.scale, 1);
  // A margin this far below zero shrinks the crop of the middle to 2×2 before it is scaled back up
  // to the full frame.
  EXPECT_EQ(enlarged.filterDescription({}).rfind("crop=2:2,scale=1920:1080", 0), 0u)
      << enlarged.filterDescription({});
}

TEST(Export, DrawsTheLookOnTheGroundWithRoundedCorners) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1, .width = 640, .height = 360, .color = "0x008000"});
  // The output name has a dash and spaces, so such names must pass through the export unchanged.
  const auto out = folder / "take — cut.mp4";
  // Picture 498 × 280 at (70, 40), rounded at 2 × 20 pixels.
  Exporter::exportCut(take, {{std::nullopt, 0, 1000}}, out, Look{{255, 0, 0}, 40, 20});
  struct Probe {
    const char* where;
    int x, y;
    Rgb expected;
  };
  // The rounding is 2 × 20 = 40 px, so the top-left arc is centred near (110, 80). At (74, 44) the
  // distance to that centre is about 51 px, outside the arc, so the pixel is red. At (84, 54) it
  // is about 37 px, inside the arc, so the pixel is green.
  const Probe probes[] = {
      {"margin", 10, 10, kRed},
      {"margin right of the picture", 600, 180, kRed},
      {"inside the rounded corner's square, outside its arc", 74, 44, kRed},
      {"inside the bottom-right rounding", 563, 315, kRed},
      {"picture centre", 320, 180, kGreen},
      {"picture at its left edge, between the corners", 74, 180, kGreen},
      {"picture inside the arc", 84, 54, kGreen},
  };
  for (const auto& probe : probes) {
    // Every probe reads the frame at 0.5 s, the middle of the one-second clip.
    const Rgb seen = pixelAt(out, 0.5, probe.x, probe.y);
    EXPECT_TRUE(near(seen, probe.expected))
        << probe.where << ": " << seen.red << "," << seen.green << "," << seen.blue;
  }
  EXPECT_EQ(media_fixtures::streamsOf(out), (std::vector<std::string>{"h264,video", "aac,audio"}));
  EXPECT_NEAR(durationOf(out), 1.0, 0.05);
}

TEST(Export, ANegativeMarginEnlargesThePictureWithinTheFrame) {
  ScratchFolder folder;
  // Left half green, right half blue: enlarged around the middle, the edges stay theirs.
  const auto take = folder / "take.mp4";
  // Two 160 × 240 halves side by side make a 320 × 240 source.
  media_fixtures::ffmpeg({"-f", "lavfi", "-i", "color=c=0x008000:s=160x240:d=1", "-f", "lavfi", "-i",
                          "color=c=blue:s=160x240:d=1", "-filter_complex", "[0][1]hstack", "-c:v", "libx264",
                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", take.string()});
  const auto out = folder / "out.mp4";
  // Both a huge and a moderate negative margin keep the output at the source's 320 × 240.
  for (const double padding : {-1e9, -80.0}) {
    Exporter::exportCut(take, {{std::nullopt, 0, 1000}}, out, Look{{255, 0, 0}, padding, 50});
    EXPECT_EQ(media_fixtures::run("ffprobe", {"-v", "error", "-show_entries", "stream=width,height", "-of",
                                              "csv=p=0", out.string()})
                  .trimmed()
                  .toStdString(),
              "320,240")
        << padding;
  }
  // At -80 the frame shows the middle 2/3 of the picture: no ground, no rounding.
  EXPECT_TRUE(near(pixelAt(out, 0.5, 0, 0), kGreen));
  EXPECT_TRUE(near(pixelAt(out, 0.5, 319, 239), kBlue));
}

TEST(Export, WithoutALookCopiesExactSpansAndReencodesTheRest) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 3});
  const auto whole = folder / "whole.mp4";
  Exporter::exportCut(take, {{std::nullopt, 0, 3000}}, whole, std::nullopt);
  // A single span covering the whole take copies it, so the picture digest equals the source's.
  EXPECT_EQ(videoDigest(whole), videoDigest(take));
  EXPECT_NEAR(durationOf(whole), 3.0, 0.03);

  // Keyframes every second: a cut from 0.5 s cannot be copied exactly.
  const auto cut = folder / "cut.mp4";
  // 1.5 s + 1 s = 2.5 s. The spans need not be in file order, and a start at 500 ms, between
  // keyframes, forces re-encoding.
  Exporter::exportCut(take, {{std::nullopt, 500, 2000}, {std::nullopt, 0, 1000}}, cut, std::nullopt);
  EXPECT_NE(videoDigest(cut), videoDigest(take));
  EXPECT_NEAR(durationOf(cut), 2.5, 0.03);
}

TEST(Export, SpansStayInStepAcrossGapsOfPictureAndSound) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 12, .color = "red", .tones = {440}});
  const auto voice = makeClip(folder / "voice.m4a", {.seconds = 2, .video = false, .tones = {880}});
  const auto quiet = makeClip(folder / "quiet.mp4", {.seconds = 2, .color = "blue", .tones = {0}});
  const auto out = folder / "out.mp4";
  // red + tone (5 s), no picture + tone (1 s), blue + silence (1 s), red + tone (2 s)
  Exporter::exportCut(take,
                      {{std::nullopt, 0, 5000}, {voice, 0, 1000}, {quiet, 500, 1500}, {std::nullopt, 10000, 12000}},
                      out, std::nullopt);
  // The lengths 5 + 1 + 1 + 2 give 9 s. The probes below fall at 4.9 s (red), 5.5 s (the voice
  // span, which has no picture and shows black), 6.05 s (blue) and 7.05 s (red).
  EXPECT_NEAR(durationOf(out), 9.0, 0.05);
  EXPECT_TRUE(near(pixelAt(out, 4.9, 160, 120), kRed));
  EXPECT_TRUE(near(pixelAt(out, 5.5, 160, 120), kBlack));
  EXPECT_TRUE(near(pixelAt(out, 6.05, 160, 120), kBlue));
  EXPECT_TRUE(near(pixelAt(out, 7.05, 160, 120), kRed));
  const auto samples = monoSamples(out);
  EXPECT_GT(loudness(samples, 5.9, 5.98), 0.03) << "the voice's tone right before the quiet span";
  EXPECT_LT(loudness(samples, 6.02, 6.95), 0.003) << "the quiet span is silent, from its first picture";
  EXPECT_GT(loudness(samples, 7.02, 7.1), 0.03) << "the last span's sound starts with its picture";
  // 9 s at 48000 samples a second is 432000 samples, so the gaps in sound are filled and the sound
  // keeps step with the picture.
  EXPECT_NEAR(samples.size() / 48000.0, 9.0, 0.03);
}

// Spans reaching before or far past their file export what the file holds, on every way
// of writing a cut (copied, copied from keyframes, drawn with a look), and nothing more.
TEST(Export, SpansBeyondTheirFileExportOnlyWhatItHolds) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  // The extreme limits check that span ends far outside the file are clamped to what it holds
  // rather than overflowing.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::optional<Look> look = Look::from(engine::ValueMap{{"ground", "#102030"}});
  struct Case {
    const char* name;
    std::vector<Span> spans;
    std::optional<Look> look;
    double seconds;
  };
  // In the keyframe case, kMin..500 yields 0.5 s and 1000..1e9 yields the last 1 s, 1.5 s in all.
  // A start at −5000 on the look path still yields only the file's 2 s.
  const Case cases[] = {
      {"copied", {{std::nullopt, 0, kMax}}, std::nullopt, 2.0},
      {"from keyframes", {{std::nullopt, kMin, 500}, {std::nullopt, 1000, 1'000'000'000}}, std::nullopt, 1.5},
      {"with a look", {{std::nullopt, -5000, kMax}}, look, 2.0},
  };
  for (const Case& c : cases) {
    const auto out = folder / (std::string(c.name) + ".mp4");
    Exporter::exportCut(take, c.spans, out, c.look);
    EXPECT_NEAR(durationOf(out), c.seconds, 0.05) << c.name;
  }
}

TEST(Export, AnEmptySpanBringsNoTrack) {
  ScratchFolder folder;
  const auto voice = makeClip(folder / "voice.m4a", {.seconds = 2, .video = false});
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  const auto out = folder / "out.mp4";
  // The take's picture track comes only from its empty span: nothing to copy, nothing shown.
  Exporter::exportCut(voice, {{std::nullopt, 0, 1000}, {take, 500, 500}}, out, std::nullopt);
  EXPECT_EQ(media_fixtures::streamsOf(out), (std::vector<std::string>{"aac,audio"}));
  EXPECT_NEAR(durationOf(out), 1.0, 0.03);
}

TEST(Export, ReplacesTheOutputOnlyWhenTheNewFileIsComplete) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  const auto out = folder / "out.mp4";
  std::ofstream(out) << "earlier export";

  // A span file that cannot be read: nothing is touched.
  EXPECT_THROW(Exporter::exportCut(take, {{folder / "missing.mp4", 0, 500}}, out, std::nullopt), std::exception);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.mp4", "take.mp4"}));

  // The finished file cannot be moved into place (a folder is in the way): the temporary
  // file goes, the folder stays.
  const auto blocked = folder / "blocked.mp4";
  // A folder at the target path blocks the final move of the finished file.
  std::filesystem::create_directory(blocked);
  // A look is given, so the failing move is taken on the drawing path.
  EXPECT_THROW(Exporter::exportCut(take, {{std::nullopt, 0, 500}}, blocked, Look{{1, 2, 3}, 8, 4}), std::exception);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"blocked.mp4", "out.mp4", "take.mp4"}));

  // After the two failures, a normal export still replaces the earlier file, and the folder holds
  // no extra files.
  Exporter::exportCut(take, {{std::nullopt, 0, 1000}}, out, std::nullopt);
  EXPECT_NEAR(durationOf(out), 1.0, 0.05);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"blocked.mp4", "out.mp4", "take.mp4"}));
}

TEST(Export, IntoAMissingFolderFailsAndCreatesNothing) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  // The missing-folder failure is checked both on the path without a look and on the path that
  // draws one.
  for (const auto& look : {std::optional<Look>{}, std::optional<Look>{Look{{9, 9, 9}, 10, 10}}}) {
    EXPECT_THROW(Exporter::exportCut(take, {{std::nullopt, 0, 500}}, folder / "nowhere" / "out.mp4", look),
                 std::exception);
  }
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"take.mp4"}));
}

TEST(Export, ALookOnACutWithoutPictureCopiesTheSound) {
  ScratchFolder folder;
  const auto voice = makeClip(folder / "voice.m4a", {.seconds = 2, .video = false});
  const auto out = folder / "out.m4a";
  // The voice clip has no picture, so the look has nothing to draw. Only the AAC sound comes out,
  // with its length unchanged.
  Exporter::exportCut(voice, {{std::nullopt, 0, 2000}}, out, Look{{255, 255, 255}, 32, 12});
  EXPECT_EQ(media_fixtures::streamsOf(out), (std::vector<std::string>{"aac,audio"}));
  EXPECT_NEAR(durationOf(out), 2.0, 0.03);
}

}  // namespace
}  // namespace host

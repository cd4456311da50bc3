/*
 * Tests the bridge's "thumbnail" call, backed by MediaFileThumbnails, on files generated with
 * ffmpeg. The fixture builds a BridgeHarness that holds only the file thumbnail service. `ask`
 * sends a path, a time in ms and an optional maximum width and returns the raw reply, while
 * `image` expects success and decodes the PNG bytes of the reply. The cases cover which frame
 * shows at a given time, scaling down to a maximum width, odd sizes, gaps between frames, rotation
 * metadata, and the codes and messages of failures.
 */
#include <memory>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "host/media/file_thumbnail.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueMap;
using media_fixtures::ScratchFolder;

// Each test gets its own scratch folder and its own harness.
struct FileThumbnails : ::testing::Test {
  FileThumbnails() {
    CaptureServices services;
    services.fileThumbnails = std::make_shared<MediaFileThumbnails>();
    bridge = std::make_unique<testing::BridgeHarness>(std::move(services));
  }

  testing::Reply ask(const std::filesystem::path& path, std::int64_t atMs,
                     std::optional<std::int64_t> maxWidth = std::nullopt) {
    ValueMap arguments{{"path", path.string()}, {"atMs", atMs}};
    // maxWidth is sent only when given. Without it, a 640-wide source comes back 480 wide, as the
    // first test shows.
    if (maxWidth) arguments.set("maxWidth", *maxWidth);
    return bridge->call("thumbnail", Value(std::move(arguments)));
  }

  QImage image(const std::filesystem::path& path, std::int64_t atMs,
               std::optional<std::int64_t> maxWidth = std::nullopt) {
    const testing::Reply reply = ask(path, atMs, maxWidth);
    // An empty code means success. When the reply carries no bytes, the returned image is empty,
    // so the callers' size checks fail too.
    EXPECT_EQ(reply.code, "") << atMs << ": " << reply.message.value_or("");
    const auto* bytes = reply.value.getIf<engine::ByteBuffer>();
    if (bytes == nullptr) return {};
    return QImage::fromData(bytes->data(), static_cast<int>(bytes->size()), "PNG");
  }

  ScratchFolder folder;
  std::unique_ptr<testing::BridgeHarness> bridge;
};

// Only the centre pixel is checked, and each channel may differ by up to 39 to allow for the
// colour shift of lossy encoding.
bool isColour(const QImage& image, QColor expected) {
  const QColor seen = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(seen.red() - expected.red()) < 40 && std::abs(seen.green() - expected.green()) < 40 &&
         std::abs(seen.blue() - expected.blue()) < 40;
}

TEST_F(FileThumbnails, FrameShowingAtTheTimeScaledDownNeverUp) {
  // One second of red, then one of blue, a keyframe every second.
  const auto take = folder / "take.mp4";
  media_fixtures::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=640x360:r=30:d=1", "-f", "lavfi",
                          "-i", "color=c=blue:s=640x360:r=30:d=1", "-filter_complex",
                          "[0:v][1:v]concat=n=2:v=1:a=0", "-c:v", "libx264", "-preset",
                          "ultrafast", "-pix_fmt", "yuv420p", "-g", "30", take.string()});
  const struct {
    std::int64_t atMs;
    QColor colour;
  } cases[] = {{0, Qt::red}, {900, Qt::red}, {1500, Qt::blue}, {1990, Qt::blue}, {2200, Qt::blue}};
  for (const auto& c : cases) {
    const QImage frame = image(take, c.atMs);
    EXPECT_EQ(frame.size(), QSize(480, 270)) << c.atMs;
    EXPECT_TRUE(isColour(frame, c.colour)) << c.atMs;
  }
  // A maximum of 1000 is wider than the source, so the frame stays 640 × 360. A maximum of 101
  // gives 360 × 101 / 640 = 56.8, which becomes a height of 57.
  EXPECT_EQ(image(take, 500, 1000).size(), QSize(640, 360));
  EXPECT_EQ(image(take, 500, 101).size(), QSize(101, 57));

  const testing::Reply late = ask(take, 5000);
  EXPECT_EQ(late.code, "thumb_failed");
  EXPECT_EQ(late.message, "No frame at 5000 ms in '" + take.string() + "'.");
}

TEST_F(FileThumbnails, OddAndSmallWidthsFromTheirOwnSizeAndScaledDown) {
  // Widths that are no multiple of the converters' vector step, taken at the take's own size
  // (where the pixel format is only converted) and scaled down from a wider take.
  const auto take = [&](int width, int height) {
    const auto path = folder / ("take-" + std::to_string(width) + "x" + std::to_string(height) + ".mkv");
    media_fixtures::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x64:r=30:d=0.2", "-vf",
                            "scale=" + std::to_string(width) + ":" + std::to_string(height) + ",format=yuv420p",
                            "-c:v", "ffv1", path.string()});
    return path;
  };
  const auto wide = take(641, 361);
  // Takes narrower than 480 keep their own size. Heights scaled from the 641 × 361 take are
  // rounded to the nearest pixel: at width 17 the height is 9.57, so 10; at 299 it is 168.39, so
  // 168; at 301 it is 169.52, so 170.
  const struct {
    std::filesystem::path path;
    std::int64_t maxWidth;
    QSize size;
  } cases[] = {
      {take(1, 1), 480, {1, 1}},         {take(17, 9), 480, {17, 9}},
      {take(298, 200), 480, {298, 200}}, {take(299, 200), 480, {299, 200}},
      {take(300, 200), 480, {300, 200}}, {take(301, 200), 480, {301, 200}},
      {take(302, 200), 480, {302, 200}}, {wide, 641, {641, 361}},
      {wide, 1, {1, 1}},                 {wide, 17, {17, 10}},
      {wide, 298, {298, 168}},           {wide, 299, {299, 168}},
      {wide, 300, {300, 169}},           {wide, 301, {301, 170}},
      {wide, 302, {302, 170}},           {wide, 480, {480, 270}},
  };
  for (const auto& c : cases) {
    const QImage frame = image(c.path, 0, c.maxWidth);
    EXPECT_EQ(frame.size(), c.size) << c.path << " at " << c.maxWidth;
    EXPECT_TRUE(isColour(frame, Qt::red)) << c.path << " at " << c.maxWidth;
  }
}

TEST_F(FileThumbnails, AcrossAGapTheFrameStillOnScreenWins) {
  // Two frames only: red at 0 s and blue at 2 s, as a recording of a still screen has.
  const auto take = folder / "gap.mp4";
  media_fixtures::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x240:r=1:d=2", "-f", "lavfi",
                          "-i", "color=c=blue:s=320x240:r=1:d=2", "-filter_complex",
                          "[0:v][1:v]concat=n=2:v=1:a=0,select='eq(n\\,0)+eq(n\\,2)'",
                          "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast",
                          "-pix_fmt", "yuv420p", take.string()});
  const struct {
    std::int64_t atMs;
    QColor colour;
  } cases[] = {{1000, Qt::red}, {1700, Qt::red}, {1800, Qt::blue}, {2000, Qt::blue}};
  for (const auto& c : cases) EXPECT_TRUE(isColour(image(take, c.atMs), c.colour)) << c.atMs;
}

TEST_F(FileThumbnails, RotatedVideoComesOutUpright) {
  // Stored 320 × 240, left half red and right half blue, to be shown turned a quarter: it
  // comes out 240 × 320, one colour on top and the other below, as ffmpeg shows it.
  const auto stored = folder / "stored.mp4";
  const auto take = folder / "portrait.mp4";
  media_fixtures::ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=320x240:r=30:d=1", "-vf",
                          "drawbox=x=0:y=0:w=160:h=240:color=red:t=fill", "-c:v", "libx264",
                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", stored.string()});
  // The rotation is written when the stream is copied, not when it is encoded.
  media_fixtures::ffmpeg({"-i", stored.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90",
                          take.string()});
  const QImage upright = image(take, 0);
  // The pixel reads below need a 240 × 320 image, so a wrong size stops the test here.
  ASSERT_EQ(upright.size(), QSize(240, 320));
  for (const int y : {40, 280}) {
    // The expected colour is read from the file at the same point by pixelAt, so the direction of
    // the turn is the one ffmpeg shows.
    const media_fixtures::Rgb expected = media_fixtures::pixelAt(take, 0, 120, y);
    const QColor seen = upright.pixelColor(120, y);
    EXPECT_TRUE(media_fixtures::near({seen.red(), seen.green(), seen.blue()}, expected))
        << "at y " << y << ": " << seen.name().toStdString();
  }
  // Checking that the two samples differ keeps an image of one colour from passing.
  EXPECT_NE(upright.pixelColor(120, 40), upright.pixelColor(120, 280));
}

TEST_F(FileThumbnails, FilesWithoutPicturesFail) {
  const auto sound = media_fixtures::makeClip(folder / "sound.m4a", {.video = false});
  const auto missing = folder / "missing.mp4";

  const testing::Reply noVideo = ask(sound, 0);
  EXPECT_EQ(noVideo.code, "thumb_failed");
  EXPECT_EQ(noVideo.message, "No video track in '" + sound.string() + "'.");

  const testing::Reply noFile = ask(missing, 0);
  EXPECT_EQ(noFile.code, "thumb_failed");
  // Only the path is required in the message of a missing file, not its wording.
  EXPECT_NE(noFile.message.value_or("").find(missing.string()), std::string::npos);
}

}  // namespace
}  // namespace host

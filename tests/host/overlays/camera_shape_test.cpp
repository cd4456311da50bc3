// The bubble's film-frame outline and where its frame comes from.
#include <optional>

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/overlays/camera_frame_store.h"
#include "host/overlays/sprocket_shape.h"

namespace host {
namespace {

TEST(SprocketShape, HolesOfA300HighBubbleSitAQuarterApartSixPointsFromEachEdge) {
  // A height of 300 splits into four quarters of 75, so the centres are 37.5 + 75k. The holes are
  // 9 × 13, at x = 6 on the left and x = 285 = 300 − 6 − 9 on the right. Indices 0 to 3 are the
  // left holes and 4 to 7 the right.
  const auto holes = sprocketHoles(QSizeF(300, 300));
  const double centres[] = {37.5, 112.5, 187.5, 262.5};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(holes[k], QRectF(6, centres[k] - 6.5, 9, 13));
    EXPECT_EQ(holes[k + 4], QRectF(285, centres[k] - 6.5, 9, 13));
  }
}

TEST(SprocketShape, HolesAndCornersAreLeftOutOfPathAndMask) {
  const QSize size(220, 160);
  const QPainterPath path = sprocketPath(QSizeF(size));
  const QRegion mask = sprocketMask(size);
  struct Case {
    const char* where;
    QPoint point;
    bool inside;
  };
  const Case cases[] = {
      {"centre", {110, 80}, true},
      {"between two left holes", {10, 40}, true},
      {"left of a left hole", {3, 20}, true},
      {"first left hole", {10, 20}, false},
      {"last left hole", {10, 140}, false},
      {"first right hole", {210, 20}, false},
      {"last right hole", {210, 140}, false},
      {"top left corner, outside the rounding", {1, 1}, false},
      {"bottom right corner, outside the rounding", {218, 158}, false},
      {"beside the frame", {221, 80}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The path is tested at each pixel's centre, so it agrees with the mask, which works in whole
    // pixels.
    EXPECT_EQ(path.contains(QPointF(c.point) + QPointF(0.5, 0.5)), c.inside);
    EXPECT_EQ(mask.contains(c.point), c.inside);
  }
}

// The primary display is 1440 × 900 with a 25-point panel on top.
const QRect kPrimary(0, 0, 1440, 900);
// The usable area is the primary display less the 25-point panel on top.
const BubbleScreens kScreens{kPrimary, QRect(0, 25, 1440, 875), {kPrimary}};

TEST(CameraFrame, DefaultSits24PointsInsideTheUsableBottomRight) {
  const QRect frame = initialCameraFrame(std::nullopt, kScreens);
  // 1440 − 24 − 220 gives 1196 and 900 − 24 − 220 gives 656. In the text, y is 900 − 656 − 220 =
  // 24.
  EXPECT_EQ(frame, QRect(1196, 656, 220, 220));
  // Measured from the primary display's bottom left, as the saved text is.
  EXPECT_EQ(cameraFrameText(frame, kPrimary), "{{1196, 24}, {220, 220}}");
}

TEST(CameraFrame, SavedFramesAreUsedFromAWidthOf100) {
  struct Case {
    const char* saved;
    QRect expected;
  };
  const QRect fallback(1196, 656, 220, 220);
  // Saved y is counted up from the bottom, so 900 − 24 − 160 gives 716. x = 40.6 becomes 41. A
  // width under 100, an empty text or a malformed text falls back to the default.
  const Case cases[] = {
      {"{{40, 24}, {160, 160}}", QRect(40, 716, 160, 160)},
      {"{{40.6, 24}, {100, 100}}", QRect(41, 776, 100, 100)},
      {"{{40, 24}, {99, 99}}", fallback},
      {"", fallback},
      {"{{40, 24}, {160}}", fallback},
      {"not a frame", fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    EXPECT_EQ(initialCameraFrame(QString::fromLatin1(c.saved), kScreens), c.expected);
  }
}

TEST(CameraFrame, ASavedFrameOnNoScreenIsMovedIntoTheUsableArea) {
  const BubbleScreens twoScreens{kPrimary, kScreens.available, {kPrimary, QRect(1440, 0, 800, 600)}};
  // On the second screen: kept.
  EXPECT_EQ(initialCameraFrame(QStringLiteral("{{1600, 500}, {220, 220}}"), twoScreens),
            QRect(1600, 180, 220, 220));
  // Far right of both, and below the primary display.
  EXPECT_EQ(initialCameraFrame(QStringLiteral("{{5000, -400}, {220, 220}}"), twoScreens),
            QRect(1220, 680, 220, 220));
}

TEST(CameraFrame, SavedFrameReadsBackAfterARestart) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("settings.ini"));
  const QRect frame(300, 500, 160, 160);
  // Save and load use separate QSettings objects on the same ini file. The stored y is 900 − 500 −
  // 160 = 240.
  CameraFrameStore(std::make_unique<QSettings>(file, QSettings::IniFormat)).save(frame, kScreens);
  const CameraFrameStore reopened(std::make_unique<QSettings>(file, QSettings::IniFormat));
  EXPECT_EQ(reopened.load(kScreens), frame);
  EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(CameraFrameStore::kKey).toString(),
            "{{300, 240}, {160, 160}}");
}

}  // namespace
}  // namespace host

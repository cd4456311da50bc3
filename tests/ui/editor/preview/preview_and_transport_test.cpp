/*
 * Tests the preview-and-transport widget against a store read from a written take. Each test shows
 * the widget at 510 × 600 so its picture lays out at 480 × 270, then reads rendered pixels to
 * check results. Still frames are asked of the capture host as "thumbnail" calls, and the tests
 * answer them by hand with solid-colour PNGs. Tests cover four things: framing by look settings,
 * which request is shown as the playhead moves, the caption and time text on an empty take, and
 * the play circle and lift action, with the player host replying to load, seek and play.
 */
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform_views.h"
#include "support/children_of.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/support/png_bytes.h"
#include "ui/editor/preview/play_circle.h"
#include "ui/editor/preview/preview_and_transport.h"
#include "ui/editor/preview/preview_caption.h"
#include "ui/editor/preview/preview_picture.h"
#include "ui/editor/preview/transport_time.h"
#include "ui/editor/underline_action.h"
#include "ui/kit/appearance.h"
#include "ui/l10n/app_localizations.h"

namespace {

using testing_support::StoreTest;
using testing_support::takeOf;
using ui::editor::detail::PreviewAndTransport;
using ui::editor::detail::PreviewPicture;

// A 160 × 90 PNG of one colour, used as a thumbnail answer so the picture's centre shows which
// answer is displayed.
engine::ByteBuffer solidPng(QColor colour) {
  return testing_support::solidPng(QSize(160, 90), colour);
}

class PreviewTest : public StoreTest {
 protected:
  // The preview on a loaded store, laid out so that its picture is 480 × 270.
  std::unique_ptr<PreviewAndTransport> preview(std::shared_ptr<core::StoryboardStore> store) {
    // Showing the widget is needed for layout to size the picture and for grab to render it.
    auto widget = std::make_unique<PreviewAndTransport>(std::move(store), views, nullptr);
    widget->resize(510, 600);
    widget->show();
    return widget;
  }

  static PreviewPicture& pictureOf(const PreviewAndTransport& preview) {
    return *testing_support::childOf<PreviewPicture>(preview);
  }

  // Renders the picture as it is drawn now and reads one pixel.
  static QColor pixel(PreviewPicture& picture, QPoint at) {
    return picture.grab().toImage().pixelColor(at);
  }

  static QColor centre(PreviewPicture& picture) {
    return pixel(picture, picture.rect().center());
  }

  engine::PlatformViewRegistry views;
};

struct FramingCase {
  const char* name;
  std::int64_t ground;
  std::int64_t paddingPx;
  std::int64_t cornerRadiusPx;
  std::optional<QRgb> fill;  // around the picture; none when unframed
  // The picture's distance from its border in preview pixels: padding 32 gives 8 and padding 64
  // gives 16.
  int inset;
  bool roundedCorner;
};

// The picture is blank (no answer comes), so the blank fill shows where the picture lies.
TEST_F(PreviewTest, TheLookFramesThePictureAtPreviewScale) {
  // A ground above the range is still framed with a fill, while one below it draws unframed like
  // ground 0.
  const FramingCase cases[] = {
      {"no ground", 0, 32, 12, std::nullopt, 0, false},
      {"ground 2", 2, 32, 12, 0xFFC8CFD6, 8, true},
      {"square corners", 1, 64, 0, 0xFFDBD5C9, 16, false},
      {"ground above the range", 5, 32, 12, 0xFF211F1B, 8, true},
      {"ground below the range", -1, 32, 12, std::nullopt, 0, false},
  };
  for (const FramingCase& each : cases) {
    SCOPED_TRACE(each.name);
    core::Sidecar take = takeOf({{0, 10000}});
    take.extra["look"] = {{"ground", each.ground}, {"paddingPx", each.paddingPx},
                          {"cornerRadiusPx", each.cornerRadiusPx}};
    writeTake(take);
    auto widget = preview(open());
    PreviewPicture& picture = pictureOf(*widget);
    ASSERT_EQ(picture.size(), QSize(480, 270));
    const QColor blank = ui::editorPalette().thumbBlank;
    const int edge = 1 + each.inset;  // the picture's first pixel, inside the border
    const int middle = 135;
    // The first pixel inside the inset, on the left edge and on the top edge, belongs to the blank
    // picture.
    EXPECT_EQ(pixel(picture, {edge, middle}), blank);
    EXPECT_EQ(pixel(picture, {240, edge}), blank);
    if (each.fill) {
      const QColor fill = QColor::fromRgba(*each.fill);
      // One pixel further out on the left, top and right sides is the ground's fill, so the inset
      // is exact.
      EXPECT_EQ(pixel(picture, {edge - 1, middle}), fill);
      EXPECT_EQ(pixel(picture, {240, edge - 1}), fill);
      EXPECT_EQ(pixel(picture, {480 - edge, middle}), fill);
    }
    // Radius 6: the corner pixel lies outside the curve, one 2 pixels further in inside it.
    EXPECT_EQ(pixel(picture, {edge, edge}),
              each.roundedCorner ? QColor::fromRgba(*each.fill) : blank);
    // Two pixels in from the corner is inside the picture whether or not the corner is rounded.
    EXPECT_EQ(pixel(picture, {edge + 2, edge + 2}), blank);
  }
}

TEST_F(PreviewTest, AStillFrameFollowsThePlayheadInStepsOf500Ms) {
  writeTake(takeOf({{0, 10000}}));
  auto store = open();
  // The playhead is placed before the widget exists, so the first thumbnail request is for the
  // step holding 1000 ms.
  store->scrubTo(1000);
  auto widget = preview(store);
  PreviewPicture& picture = pictureOf(*widget);
  const QColor blank = ui::editorPalette().thumbBlank;
  // Pumps events until the picture's centre has the given colour, and reports whether it ever did.
  const auto shows = [&](QColor colour) {
    return testing_support::processEventsUntil([&] { return centre(picture) == colour; });
  };
  const auto answer = [&](QColor colour) {
    // Takes the pending thumbnail call and fails the test if none was made.
    auto call = captureHost.expectCall("thumbnail");
    ASSERT_TRUE(call);
    call->result.success(engine::Value(solidPng(colour)));
  };

  answer(Qt::red);
  EXPECT_TRUE(shows(Qt::red));

  // The same step: the frame shown stays.
  store->scrubTo(1499);
  QCoreApplication::processEvents();
  EXPECT_EQ(centre(picture), QColor(Qt::red));

  // Another step: blank until its answer; an answer for an older step is dropped.
  store->scrubTo(1500);
  EXPECT_TRUE(shows(blank));
  // This holds the unanswered request for the 1500 step. Scrubbing to 2000 then starts a newer
  // one.
  auto older = captureHost.expectCall("thumbnail");
  store->scrubTo(2000);
  QCoreApplication::processEvents();
  ASSERT_TRUE(older);
  older->result.success(engine::Value(solidPng(Qt::green)));
  // A reply arrives in one posted event.
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(centre(picture), blank);
  answer(Qt::blue);
  EXPECT_TRUE(shows(Qt::blue));
  // Answering the 2000 step's request leaves no call outstanding, so no extra requests were made
  // for skipped steps.
  EXPECT_TRUE(captureHost.pending().empty());
}

TEST_F(PreviewTest, CaptionNamesTheSegmentUnderThePlayhead) {
  core::Sidecar take = takeOf({{0, 10000}, {10000, 20000}, {20000, 30000}});
  take.segments[0].title = "Intro";
  writeTake(take);
  auto store = open();
  const ui::AppLocalizations& texts = ui::l10n();
  using ui::editor::detail::previewCaption;
  // A titled segment is named by its title, and the playhead time is shown as minutes and seconds.
  EXPECT_EQ(previewCaption(*store, texts), "Intro — 00:00");
  store->scrubTo(25000);
  // 25000 ms falls in the third, untitled segment, which is named by its position.
  EXPECT_EQ(previewCaption(*store, texts), "Segment 3 — 00:25");

  writeTake(takeOf({}));
  auto widget = preview(open());
  // On a take with no segments the name is empty, both times read zero, and the picture stays
  // blank.
  EXPECT_EQ(widget->caption(), " — 00:00");
  EXPECT_EQ(testing_support::childOf<ui::editor::detail::TransportTime>(*widget)->text(),
            "00:00/00:00");
  EXPECT_EQ(centre(pictureOf(*widget)), ui::editorPalette().thumbBlank);
}

TEST_F(PreviewTest, ThePlayCircleShowsPauseWhilePlayingAndLiftSaysWhatItDeleted) {
  writeTake(takeOf({{0, 10000}, {10000, 20000}}));
  // Every load, seek and play call succeeds without further attention, so playback can begin.
  for (const char* method : {"load", "seek", "play"}) player.replyAlways(method);
  auto store = open();
  auto widget = preview(store);
  auto* play = testing_support::childOf<ui::editor::detail::PlayCircle>(*widget);
  ASSERT_NE(play, nullptr);
  QTest::mouseClick(play, Qt::LeftButton);
  // The circle shows playing only once the player's replies come back through the event loop.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return play->playing(); }));
  EXPECT_EQ(play->accessibleName(), ui::l10n().hotkeyHintPause());

  store->select("seg_02");
  for (auto* action : testing_support::childrenOf<ui::editor::detail::UnderlineAction>(*widget)) {
    // The lift action is found by its text and deletes the selected segment.
    if (action->text() == ui::l10n().benchLiftClipOut()) action->click();
  }
  EXPECT_EQ(keptIds(*store), std::vector<std::string>{"seg_01"});
  EXPECT_THAT(store->status(),
              testing::Optional(ui::l10n().benchDeletedStatus("seg_02").toStdString()));
}

}  // namespace

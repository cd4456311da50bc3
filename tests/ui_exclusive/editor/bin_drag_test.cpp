#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDrag>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/ui/editor/editor_screen_fixture.h"
#include "ui/editor/rail/bin_column.h"
#include "ui/editor/reel/sprocket_strip.h"

namespace {

using ui::editor::detail::BinColumn;
using ui::editor::detail::SprocketStrip;

// The editor at its default size, the bin inline, offering one segment of another take.
// The drags run through the platform's own drag loop: what the pointer does while it runs
// is played from inside it, as the desktop would deliver it.
class BinDragTest : public testing_support::EditorScreenTest {
 protected:
  void SetUp() override {
    EditorScreenTest::SetUp();
    core::Sidecar other = testing_support::takeOf({{5000, 80000}}, 90000);
    other.file = "Other.mp4";
    other.segments[0].title = "Demo";
    core::SidecarEditor::write(folder() + "/Other.quorvane.json", other);
    screen = openScreen();
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  }

  QListView& bin() { return testing_support::childOf<BinColumn>(*screen)->list(); }
  SprocketStrip& strip() { return *testing_support::childOf<SprocketStrip>(*screen); }

  // Presses on the first bin item at `offset` within it and moves `by`; `whileDragging` runs
  // inside the drag that the move starts, and must let go of the button.
  void pressAndMove(QPoint offset, QPoint by, const std::function<void(QDrag&)>& whileDragging) {
    QWidget* viewport = bin().viewport();
    const QRect item = bin().visualRect(bin().model()->index(0, 0));
    ASSERT_TRUE(item.isValid());
    const QPoint press = item.topLeft() + offset;
    bool dragged = false;
    QTimer::singleShot(0, viewport, [&] {
      auto* drag = bin().findChild<QDrag*>();
      ASSERT_NE(drag, nullptr);
      dragged = true;
      whileDragging(*drag);
    });
    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    QTest::mouseMove(viewport, press + by / 2);
    QTest::mouseMove(viewport, press + by);
    QApplication::processEvents();
    EXPECT_TRUE(dragged) << "the move started no drag";
  }

  std::unique_ptr<ui::StoryboardScreen> screen;
};

TEST_F(BinDragTest, AnItemDraggedOntoTheReelLandsInTheGapUnderItsPicture) {
  const QPoint offset(40, 20);
  pressAndMove(offset, QPoint(60, 0), [&](QDrag& drag) {
    // A 120-wide copy of the thumbnail, keeping the press's offset to the pointer.
    EXPECT_EQ(drag.pixmap().deviceIndependentSize(), QSizeF(120, 68));
    EXPECT_EQ(drag.hotSpot(), offset);
    // Three equal clips: a picture whose left edge lies between the first and the second
    // midpoint goes into the gap after the first.
    const QPoint drop(strip().width() / 3 + offset.x(), strip().height() / 2);
    QTest::mouseMove(&strip(), drop - QPoint(20, 0));
    QTest::mouseMove(&strip(), drop);
    QTest::mouseRelease(&strip(), Qt::LeftButton, {}, drop);
  });
  EXPECT_EQ(keptIds(*store), (std::vector<std::string>{"seg_01", "reuse_01", "seg_02", "seg_03"}));
  EXPECT_EQ(store->status(), "Added \"Demo\" to the reel");
  EXPECT_EQ(store->undoDepth(), 1u);
}

TEST_F(BinDragTest, APressMovedAndLetGoInsideTheItemAddsNothing) {
  pressAndMove(QPoint(40, 20), QPoint(60, 0), [&](QDrag&) {
    const QPoint inside = bin().visualRect(bin().model()->index(0, 0)).topLeft() + QPoint(100, 20);
    QTest::mouseRelease(bin().viewport(), Qt::LeftButton, {}, inside);
  });
  // The release may come back to the list after the drag.
  QApplication::processEvents();
  EXPECT_EQ(keptIds(*store), (std::vector<std::string>{"seg_01", "seg_02", "seg_03"}));
  EXPECT_EQ(store->undoDepth(), 0u);
  EXPECT_EQ(store->status(), std::nullopt);
}

}  // namespace

// The tray item's two states and its menu, apart from any tray (the test desktop has none;
// a tray that starts later is tested among the exclusive tests).
#include <optional>

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "host/app/status_item.h"
#include "host/app/status_item_state.h"

namespace host {
namespace {

TEST(StatusItemStateTest, IdleAndRecordingLooks) {
  const StatusItemAppearance idle = statusItemAppearance(false);
  EXPECT_EQ(idle.symbol, StatusSymbol::recordCircle);
  EXPECT_EQ(idle.tint, std::nullopt);
  EXPECT_EQ(idle.toggleTitle, "Record");

  const StatusItemAppearance recording = statusItemAppearance(true);
  EXPECT_EQ(recording.symbol, StatusSymbol::recordCircleFill);
  EXPECT_EQ(recording.tint, (TintColour{0.76, 0.23, 0.16}));
  EXPECT_EQ(recording.toggleTitle, "Stop Recording");
}

TEST(StatusItemControllerTest, MenuFollowsTheRecorderAndRunsItsActions) {
  int toggles = 0, shows = 0;
  StatusItemController item(StatusItemActions{[&] { ++toggles; }, [&] { ++shows; }});
  EXPECT_TRUE(item.trayIcon().isVisible()) << "shown as soon as a tray is there";
  EXPECT_EQ(item.trayIcon().toolTip(), "Brevanta");
  ASSERT_EQ(item.trayIcon().contextMenu()->actions().size(), 2);
  EXPECT_EQ(item.showEntry().text(), "Show Brevanta");
  // The global key as the desktop names it, in the menu's key column.
  EXPECT_EQ(item.toggleEntry().text(), "Record\tSuper+Alt+R");

  // A stop that has begun turns the item back, whatever the stop's outcome.
  const QIcon idleIcon = item.trayIcon().icon();
  item.setRecording(true);
  EXPECT_EQ(item.toggleEntry().text(), "Stop Recording\tSuper+Alt+R");
  EXPECT_NE(item.trayIcon().icon().pixmap(32).toImage(), idleIcon.pixmap(32).toImage());
  item.setRecording(false);
  EXPECT_EQ(item.toggleEntry().text(), "Record\tSuper+Alt+R");
  EXPECT_EQ(item.trayIcon().icon().pixmap(32).toImage(), idleIcon.pixmap(32).toImage());

  item.toggleEntry().trigger();
  item.showEntry().trigger();
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(shows, 1);
}

}  // namespace
}  // namespace host

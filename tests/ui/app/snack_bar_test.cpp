#include "ui/app/snack_bar.h"

#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

#include "tests/support/run_task.h"

namespace ui {
namespace {

// Messages from a page and from a dialog over the window share the window's one bar, which
// lies along its bottom edge and shows the newest message.
TEST(SnackBarTest, TheWindowHasOneBarAndTheNewestMessageReplacesTheShownOne) {
  QWidget window;
  window.resize(640, 400);
  auto* page = new QLabel("page", &window);
  auto* dialog = new QDialog(&window);
  window.show();
  dialog->show();

  showSnackBar(page, "first");
  showSnackBar(dialog, "second");
  SnackBar* bar = SnackBar::of(&window);
  EXPECT_EQ(SnackBar::of(dialog), bar);
  EXPECT_EQ(bar->parentWidget(), &window);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->text(), "second");
  EXPECT_GT(bar->geometry().top(), window.height() / 2);
  EXPECT_LE(bar->geometry().bottom(), window.height());

  // It follows the window's size.
  window.resize(800, 600);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return bar->width() > 640; }));
  EXPECT_GT(bar->geometry().top(), 300);
}

}  // namespace
}  // namespace ui

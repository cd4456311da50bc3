/*
 * Tests the bin column, which lists kept segments from other takes in the same folder. It checks
 * that one click appends the segment to the current cut, reports it in the store's status and
 * describes the row for accessibility.
 */
#include <QListView>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/editor/storyboard_store_fixture.h"
#include "ui/editor/rail/bin_column.h"
#include "ui/l10n/app_localizations.h"

namespace {

using testing_support::StoreTest;
using testing_support::takeOf;
using ui::editor::detail::BinColumn;

// The take, and beside it another take whose one kept segment the bin offers.
class BinColumnTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    writeTake(takeOf({{0, 10000}}));
    // One kept segment of 75 s (5000 to 80000 ms) in a 90 s source, so its row reads 01:15.
    core::Sidecar other = takeOf({{5000, 80000}}, 90000);
    other.file = "Other.mp4";
    other.segments[0].title = "Demo";
    core::SidecarEditor::write(folder() + "/Other.quorvane.json", other);
    store = open();
    // The bin scan is run to completion before the column is built so the list already holds the
    // row.
    testing_support::runTask(store->scanBin());
    bin = std::make_unique<BinColumn>(store, nullptr);
    bin->resize(196, 700);
    bin->show();
  }

  // Waits until the list has laid out the row, then returns where it is drawn.
  QRect item(int row) {
    QListView& list = bin->list();
    const QModelIndex index = list.model()->index(row, 0);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return list.visualRect(index).isValid(); }));
    return list.visualRect(index);
  }

  std::shared_ptr<core::StoryboardStore> store;
  std::unique_ptr<BinColumn> bin;
};

TEST_F(BinColumnTest, AClickAppendsTheSegmentAndSaysSo) {
  QTest::mouseClick(bin->list().viewport(), Qt::LeftButton, {}, item(0).center());
  // The reused segment is appended after the take's own segment under a new reuse id, and the cut
  // grows by its 75000 ms.
  EXPECT_EQ(keptIds(*store), (std::vector<std::string>{"seg_01", "reuse_01"}));
  EXPECT_EQ(store->totalMs(), 10000 + 75000);
  EXPECT_THAT(store->status(),
              testing::Optional(ui::l10n().benchAppendedStatus("Demo").toStdString()));
  EXPECT_EQ(bin->list().model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
            "Demo, 01:15, Other.mp4");
}

}  // namespace

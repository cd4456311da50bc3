/*
 * Runs the whole app over fake capture and player hosts, with two takes in a temporary recordings
 * folder, and checks on each screen that the focus ring is the only focus sign. SetUp scripts each
 * host reply, writes the takes, parks the pointer, builds the root and finds its FocusRing.
 * expectOneSign Tabs round a window and treats a non-empty ring rectangle as a shown ring. The
 * tests navigate to a screen, resize it, drain events, then walk it. TearDown deletes source
 * pickers, which are separate top-level windows, so none lingers into the next test.
 */
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/model/sidecar_editor.h"
#include "core/startup.h"
#include "engine/platform_views.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/core/fake_host.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "tests/support/png_bytes.h"
#include "tests/support/run_task.h"
#include "tests/support/tab_walk.h"
#include "tests/support/temporary_home.h"
#include "ui/app/brevanta_app.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/kit/focus_ring.h"
#include "ui/palette/palette.h"
#include "ui/palette/recorder_palette.h"
#include "ui/palette/source_picker.h"
#include "ui/palette/source_tile.h"

namespace {

using engine::Value;
using engine::ValueList;
using testing::IsEmpty;
using testing_support::grants;
using testing_support::sourceValue;

// The program's root over hosts played by the test, with two takes in the recordings
// folder: every screen as a keyboard user goes round it.
class OneFocusSignTest : public testing::Test {
 protected:
  void SetUp() override {
    capture.replyAlways("permissions", grants(true, true, false));
    // One display and one window source are what the source picker lists.
    capture.replyAlways("listSources", Value(ValueList{sourceValue("display", 1, "DP-1"),
                                                       sourceValue("window", 77, "Terminal")}));
    capture.replyAlways("recoverParts", Value(ValueList{}));
    capture.replyAlways("setWindow");
    capture.replyAlways("sourceThumbnail",
                        Value(testing_support::solidPng(QSize(16, 9), Qt::darkCyan)));
    capture.replyAlways("thumbnail", Value(engine::ByteBuffer{}));
    capture.replyAlways("audioInputs", Value(ValueList{}));
    player.replyAlways("stop");
    // The library lists takes whose media is there; the editor's bin offers the other
    // take's segment.
    writeTake("Take", testing_support::takeOf({{0, 4000}, {4000, 8000}, {8000, 12000}}));
    // One 30000 ms clip.
    writeTake("Other", testing_support::takeOf({{0, 30000}}, 30000));
    // The pointer rests outside every window, so nothing is pictured under it.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());

    // The core talks over the app messenger while the fake hosts answer on the host side of the
    // same pair.
    root = std::make_unique<ui::BrevantaApp>(std::make_unique<core::AppCore>(*messengers.app, views),
                                             nullptr);
    root->resize(420, 640);
    root->show();
    // Lets the first screen build and lay out before the ring is looked for among the root's
    // direct children.
    testing_support::drainEvents();
    for (QObject* child : root->children()) {
      // The last FocusRing child wins; the ASSERT below stops SetUp if there is none.
      if (auto* found = dynamic_cast<ui::FocusRing*>(child)) ring = found;
    }
    ASSERT_NE(ring, nullptr);
  }
  void TearDown() override {
    // Only SourcePicker windows are deleted; other top-level widgets are left alone.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (dynamic_cast<ui::palette::detail::SourcePicker*>(window) != nullptr) delete window;
    }
  }

  std::string folder() const { return home.recordingsFolder(); }
  std::string takePath() const { return folder() + "/Take.quorvane.json"; }
  // For name "Take" this writes an empty Take.mp4 and Take.quorvane.json pointing at it.
  void writeTake(const std::string& name, core::Sidecar take) {
    take.file = name + ".mp4";
    QDir().mkpath(QString::fromStdString(folder()));
    // Opening for writing creates the media file empty, which is enough for the library to list
    // the take.
    QFile(QString::fromStdString(folder() + "/" + take.file)).open(QIODevice::WriteOnly);
    core::SidecarEditor::write(folder() + "/" + name + ".quorvane.json", take);
  }

  // Goes round `window` with Tab: each control shows the focus by the ring alone.
  void expectOneSign(QWidget& window) {
    const testing_support::TabWalk walk =
        testing_support::walkTheTabChain(window, [this] { return !ring->ring().isEmpty(); });
    // The walk must come back to where it started; each list below gathers widgets that broke the
    // rule, so all must be empty.
    EXPECT_TRUE(walk.roundTrip);
    EXPECT_THAT(walk.ownSigns, IsEmpty());
    EXPECT_THAT(walk.unmarked, IsEmpty());
    EXPECT_THAT(walk.holders, IsEmpty());
  }

  testing_support::TemporaryHome home;
  testing_support::MessengerPair messengers;
  engine::PlatformViewRegistry views;
  // Declared after messengers because members start in declaration order and these use its host
  // side.
  testing_support::FakeHost capture{*messengers.host, core::kCaptureChannelName};
  testing_support::FakeHost player{*messengers.host, core::kPlayerChannelName};
  // Declared after the hosts and views, so it is destroyed before them.
  std::unique_ptr<ui::BrevantaApp> root;
  // Not owned; it lives as a child of root.
  ui::FocusRing* ring = nullptr;
};

TEST_F(OneFocusSignTest, ThePaletteAndItsPicker) {
  expectOneSign(*root);

  // At start the navigator's top is the recorder palette; the reference cast throws if it is
  // anything else.
  auto& palette = dynamic_cast<ui::RecorderPalette&>(*root->navigator().top());
  QTest::mouseClick(&palette.palette().sourceTile(), Qt::LeftButton);
  testing_support::drainEvents();
  QWidget* picker = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Only a visible picker counts.
    if (dynamic_cast<ui::palette::detail::SourcePicker*>(window) && window->isVisible()) {
      picker = window;
    }
  }
  ASSERT_NE(picker, nullptr);
  expectOneSign(*picker);
}

TEST_F(OneFocusSignTest, TheLibraryAndTheSettings) {
  root->navigation().openLibrary();
  root->resize(980, 700);
  testing_support::drainEvents();
  expectOneSign(*root);
  // Pops the library so settings opens from the palette.
  root->navigator().pop();

  root->navigation().openSettings();
  root->resize(640, 700);
  testing_support::drainEvents();
  expectOneSign(*root);
}

TEST_F(OneFocusSignTest, TheEditor) {
  root->navigation().openStoryboard(takePath(), ui::Surface::palette);
  root->resize(1100, 740);
  testing_support::drainEvents();
  expectOneSign(*root);

  // The look panel scrolls; its controls are the stops, not the panel. Wide, the rail is
  // inline, its transcript empty: an empty list is no stop.
  for (auto* action : root->findChildren<QAbstractButton*>()) {
    // Buttons are matched by accessible name, so the look panel opens whichever button carries it.
    if (action->accessibleName() == "Look") QTest::mouseClick(action, Qt::LeftButton);
  }
  // Widened to 1300 so the rail sits inline.
  root->resize(1300, 740);
  testing_support::drainEvents();
  expectOneSign(*root);
}

}  // namespace

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/user_message.h"
#include "support/environment_variable.h"
#include "tests/support/unnamed_controls.h"
#include "tests/ui/kit/theme_leftovers.h"
#include "tests/ui/editor/editor_screen_fixture.h"
#include "ui/app/snack_bar.h"
#include "ui/editor/autosave_note.h"
#include "ui/editor/drawer_rib.h"
#include "ui/editor/hand_off_pill.h"
#include "ui/editor/header_row.h"
#include "ui/editor/preview/preview_and_transport.h"
#include "ui/editor/rail/right_rail.h"
#include "ui/editor/underline_action.h"
#include "ui/handoff/handoff_sheet.h"
#include "ui/kit/appearance.h"
#include "ui/kit/return_presses_buttons.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/l10n/user_message_text.h"
#include "ui/l10n/app_localizations.h"

namespace {

using testing_support::processEventsUntil;
using testing_support::takeOf;
using ui::editor::CueSelection;
using ui::editor::detail::DrawerRib;
using ui::editor::detail::HandOffPill;
using ui::editor::detail::HeaderRow;
using ui::editor::detail::UnderlineAction;

UnderlineAction* actionLabelled(QWidget& screen, const QString& label) {
  for (auto* action : testing_support::childrenOf<UnderlineAction>(screen)) {
    if (action->text() == label) return action;
  }
  return nullptr;
}

QAction* menuEntry(QWidget& screen, int index) {
  return testing_support::childOf<HeaderRow>(screen)->menu().actions().at(index);
}

// The key store of the AI flow, counting its reads.
class CountingKeyStore : public services::AiKeyStore {
 public:
  explicit CountingKeyStore(std::optional<std::string> key) : key_(std::move(key)) {}
  QCoro::Task<std::optional<std::string>> read() override {
    ++reads;
    auto copy = key_;
    co_return copy;
  }
  QCoro::Task<void> write(std::string key) override {
    key_ = std::move(key);
    co_return;
  }
  QCoro::Task<void> clear() override {
    key_.reset();
    co_return;
  }
  int reads = 0;

 private:
  std::optional<std::string> key_;
};

class StoryboardScreenTest : public testing_support::EditorScreenTest {
 protected:
  static DrawerRib* railRib(QWidget& screen) {
    for (auto* rib : testing_support::childrenOf<DrawerRib>(screen)) {
      if (rib->side() == ui::editor::detail::RibSide::right) return rib;
    }
    ADD_FAILURE() << "no rib of the rail";
    return nullptr;
  }

  void press(QWidget& screen, Qt::Key key) { QTest::keyClick(&screen, key); }
  std::optional<core::UserMessageCode> errorCode() const {
    return store->error() ? store->error()->code() : std::nullopt;
  }
};

TEST_F(StoryboardScreenTest, BackspaceCutsTheSelectedLineOrLiftsTheSelectedSegment) {
  core::Sidecar take = takeOf({{0, 4000}, {4000, 8000}, {8000, 12000}});
  take.segments[1].title = "Intro";
  take.cues = {{"seg_01", 1000, 2500, "hello there"}, {"seg_03", 8000, 9000, "bye"}};
  writeTake(take);
  auto screen = openScreen();

  // A line whose span is in the cut: one cut of its span.
  screen->setSelectedCue(CueSelection{store->sidecar().cues[0], store->cuesRevision(), 0});
  press(*screen, Qt::Key_Backspace);
  EXPECT_EQ(store->totalMs(), 10500);
  EXPECT_FALSE(screen->selectedCue());

  // A line no longer in the cut: only the selection goes.
  store->deleteSegment("seg_03");
  const std::size_t steps = store->undoDepth();
  screen->setSelectedCue(CueSelection{store->sidecar().cues[1], store->cuesRevision(), 1});
  press(*screen, Qt::Key_Backspace);
  EXPECT_FALSE(screen->selectedCue());
  EXPECT_EQ(store->undoDepth(), steps);
  EXPECT_FALSE(store->status());

  // No line: the selected segment goes, named by its title, else its id.
  store->select("seg_02");
  press(*screen, Qt::Key_Backspace);
  EXPECT_EQ(store->status(), ui::l10n().benchDeletedStatus("Intro").toStdString());
  store->select("seg_01");
  press(*screen, Qt::Key_Backspace);
  EXPECT_EQ(store->status(), ui::l10n().benchDeletedStatus("seg_01").toStdString());
}

TEST_F(StoryboardScreenTest, WithoutAKeyTheDialogAsksForOneAndAssistRunsWithIt) {
  auto screen = openScreen();
  menuEntry(*screen, 1)->trigger();
  auto* dialog = screen->findChild<QDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return dialog->isVisible(); }));
  EXPECT_EQ(dialog->windowTitle(), ui::l10n().byokTitle());

  QTest::keyClicks(dialog->findChild<QLineEdit*>("byokey-field"), "sk-ant-typed");
  QTest::mouseClick(dialog->findChild<ui::ThemedButton*>("byokey-save"), Qt::LeftButton);
  for (auto* button : testing_support::childrenOf<ui::ThemedButton>(*dialog)) {
    if (button->text() == ui::l10n().doneButton()) QTest::mouseClick(button, Qt::LeftButton);
  }
  // The take has no transcript: the store was asked, with a client.
  ASSERT_TRUE(processEventsUntil([&] { return errorCode().has_value(); }));
  EXPECT_EQ(errorCode(), core::UserMessageCode::transcribeFirst);
}

// The click lands on the window where the Undo action lies: it closes the dialog and undoes
// nothing, and the flow ends without a message.
TEST_F(StoryboardScreenTest, AClickOutsideTheKeyDialogClosesItAndReachesNothingBeneath) {
  auto screen = openScreen();
  screen->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  store->setPlayhead(2000);
  store->splitHere();
  menuEntry(*screen, 1)->trigger();
  QPointer<QDialog> dialog = screen->findChild<QDialog*>();
  ASSERT_TRUE(processEventsUntil([&] { return dialog && dialog->isVisible(); }));

  UnderlineAction* undo = actionLabelled(*screen, ui::l10n().benchUndo());
  ASSERT_NE(undo, nullptr);
  QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {},
                    undo->mapTo(screen.get(), undo->rect().center()));
  ASSERT_TRUE(processEventsUntil([&] { return dialog == nullptr; }));
  EXPECT_EQ(store->undoDepth(), 1u);
  testing_support::drainEvents();
  EXPECT_FALSE(store->error());
  EXPECT_FALSE(store->aiBusy());
}

TEST_F(StoryboardScreenTest, AStoredKeyIsReadTwiceWithoutADialogAndABlankOneIsMissing) {
  CountingKeyStore stored(std::string("sk-ant-stored"));
  auto screen = openScreen(stored);
  menuEntry(*screen, 1)->trigger();
  ASSERT_TRUE(processEventsUntil([&] { return errorCode().has_value(); }));
  EXPECT_EQ(errorCode(), core::UserMessageCode::transcribeFirst);
  EXPECT_EQ(stored.reads, 2);
  EXPECT_EQ(screen->findChild<QDialog*>(), nullptr);

  CountingKeyStore blank(std::string("   "));
  auto again = openScreen(blank);
  menuEntry(*again, 1)->trigger();
  ASSERT_TRUE(processEventsUntil([&] { return errorCode().has_value(); }));
  EXPECT_EQ(errorCode(), core::UserMessageCode::aiKeyMissing);
}

TEST_F(StoryboardScreenTest, HeaderFollowsTheCutAndItsSuggestions) {
  core::Sidecar take = takeOf({{0, 4000}, {4000, 8000}}, 75000);
  // Two fillers and one gap of 1.5 s between cues: three suggestions.
  take.cues = {{"seg_01", 0, 500, "um"},
               {"seg_01", 600, 1000, "hello"},
               {"seg_01", 1100, 1500, "uh"},
               {"seg_01", 3000, 3500, "world"}};
  take.aiTitle = "Quarterly demo";
  writeTake(take);
  auto screen = openScreen();
  const ui::AppLocalizations& texts = ui::l10n();

  const auto labels = screen->findChildren<QLabel*>();
  const auto shows = [&](const QString& text) {
    return std::any_of(labels.begin(), labels.end(),
                       [&](const QLabel* label) { return label->text() == text; });
  };
  EXPECT_TRUE(shows("Quarterly demo"));
  EXPECT_TRUE(shows(texts.benchMeta("01:15", "00:08", 2)));
  UnderlineAction* tighten = actionLabelled(*screen, texts.benchTighten(3));
  ASSERT_NE(tighten, nullptr);
  EXPECT_TRUE(tighten->isVisibleTo(screen.get()));
  EXPECT_EQ(menuEntry(*screen, 0)->text(), texts.reTranscribeTooltip());

  // Without an undo step the Undo action is shown but does nothing.
  UnderlineAction* undo = actionLabelled(*screen, texts.benchUndo());
  EXPECT_TRUE(undo->inert());
  QTest::mouseClick(tighten, Qt::LeftButton);
  EXPECT_EQ(store->tightenCount(), 0);
  processEventsUntil([&] { return !tighten->isVisibleTo(screen.get()); });
  EXPECT_FALSE(tighten->isVisibleTo(screen.get()));
  EXPECT_FALSE(undo->inert());
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_EQ(store->tightenCount(), 3);
}

TEST_F(StoryboardScreenTest, AnEmptyCutDisablesThePillAndThePreview) {
  core::Sidecar take = takeOf({{0, 4000}});
  take.segments[0].state = core::kStateDeleted;
  take.order.clear();
  writeTake(take);
  auto screen = openScreen();
  const ui::AppLocalizations& texts = ui::l10n();
  auto* pill = testing_support::childOf<HandOffPill>(*screen);

  EXPECT_FALSE(pill->isEnabled());
  EXPECT_EQ(pill->fillColour(), ui::withOpacity(ui::editorPalette().accent, 0.45));
  EXPECT_FALSE(menuEntry(*screen, 2)->isEnabled());
  EXPECT_TRUE(menuEntry(*screen, 3)->isEnabled());
  EXPECT_EQ(menuEntry(*screen, 0)->text(), texts.transcribeTooltip());
  const auto labels = screen->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
    return label->text() == texts.benchMeta("01:00", "00:00", 0);
  }));

  EXPECT_EQ(menuEntry(*screen, 3)->text(), texts.showDeletedTooltip());
  menuEntry(*screen, 3)->trigger();
  EXPECT_TRUE(store->showDeleted());
  ASSERT_TRUE(processEventsUntil(
      [&] { return menuEntry(*screen, 3)->text() == texts.hideDeletedTooltip(); }));
}

TEST_F(StoryboardScreenTest, ThePillOpensTheHandOffSheetOverTheWindowWithoutWaiting) {
  auto screen = openScreen();
  QTest::mouseClick(testing_support::childOf<HandOffPill>(*screen), Qt::LeftButton);
  QPointer<QDialog> sheet = testing_support::childOf<ui::handoff::detail::HandoffSheet>(*screen);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  sheet->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(sheet);
}

TEST_F(StoryboardScreenTest, BusyFlowsDisableTheirEntriesAndThePillSaysExporting) {
  auto screen = openScreen();
  const ui::AppLocalizations& texts = ui::l10n();
  auto* pill = testing_support::childOf<HandOffPill>(*screen);
  EXPECT_TRUE(pill->isEnabled());
  EXPECT_EQ(pill->fillColour(), ui::editorPalette().accent);
  pill->setAttribute(Qt::WA_UnderMouse, true);
  EXPECT_EQ(pill->fillColour(), ui::editorPalette().accentDeep);

  // The preview render waits for the host; meanwhile the cut is exporting.
  menuEntry(*screen, 2)->trigger();
  ASSERT_TRUE(captureHost.expectCall("export"));
  ASSERT_TRUE(processEventsUntil([&] { return pill->text() == texts.exportingEllipsis(); }));
  EXPECT_FALSE(pill->isEnabled());
  EXPECT_FALSE(menuEntry(*screen, 2)->isEnabled());

  menuEntry(*screen, 0)->trigger();
  ASSERT_TRUE(processEventsUntil([&] { return !menuEntry(*screen, 0)->isEnabled(); }));
  EXPECT_FALSE(menuEntry(*screen, 1)->isEnabled());
}

// A preview that no video player opens: the window says where the file is.
TEST_F(StoryboardScreenTest, APreviewThatNothingOpensIsNamedInTheSnackBar) {
  QTemporaryDir bin;
  const std::string xdgOpen = bin.path().toStdString() + "/xdg-open";
  std::ofstream(xdgOpen) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(xdgOpen, std::filesystem::perms(0755));
  const testing_support::EnvironmentVariable path{
      "PATH", (bin.path().toStdString() + ":" + (getenv("PATH") ? getenv("PATH") : "")).c_str()};
  auto screen = openScreen();
  menuEntry(*screen, 2)->trigger();
  auto call = captureHost.expectCall("export");
  ASSERT_TRUE(call);
  const std::string preview = *call->arguments.asMap()->find("outPath")->asString();
  base::writeFileAtomically(preview, "not really a video");
  call->result.success(engine::Value(preview));
  const QString expected = ui::l10n().fileSavedAt(QString::fromStdString(preview));
  EXPECT_TRUE(processEventsUntil([&] { return ui::SnackBar::of(screen.get())->text() == expected; }))
      << ui::SnackBar::of(screen.get())->text().toStdString();
}

TEST_F(StoryboardScreenTest, TheStoresErrorLiesOverTheReelsFootClearOfAnOpenDrawer) {
  auto screen = openScreen();
  screen->show();
  QTest::mouseClick(railRib(*screen), Qt::LeftButton);
  ASSERT_TRUE(screen->railOpen());
  auto* rail = testing_support::childOf<ui::editor::detail::RightRail>(*screen);
  auto* preview = testing_support::childOf<ui::editor::detail::PreviewAndTransport>(*screen);
  QApplication::processEvents();
  const QRect previewBefore = preview->geometry();

  breakSaving();
  QTest::keyClick(screen.get(), Qt::Key_B);
  ASSERT_TRUE(store->error());
  const QString text = ui::localize(*store->error(), ui::l10n());
  QLabel* line = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    for (QLabel* label : screen->findChildren<QLabel*>()) {
      if (label->text() == text && label->isVisibleTo(screen.get())) line = label;
    }
    return line != nullptr;
  }));
  const auto onScreen = [&](const QWidget* widget) {
    return QRect(widget->mapTo(screen.get(), QPoint()), widget->size());
  };
  EXPECT_FALSE(onScreen(line).intersects(onScreen(rail)));
  EXPECT_EQ(preview->geometry(), previewBefore) << "the error line moves nothing";
}

// A folder that cannot be written: every edit fails to save, and the note says so in the
// colour of errors until an edit is saved again.
TEST_F(StoryboardScreenTest, TheSaveNoteSaysNotSavedWhileSavesFail) {
  auto screen = openScreen();
  auto* note = testing_support::childOf<ui::editor::detail::AutosaveNote>(*screen);
  const ui::EditorPalette& palette = ui::editorPalette();
  const auto shows = [&](const QString& text, const QColor& colour) {
    return processEventsUntil([&] {
      return note->text() == text && note->palette().color(QPalette::WindowText) == colour;
    });
  };
  EXPECT_TRUE(shows(ui::l10n().benchAutosaved(), palette.ok));

  breakSaving();
  store->setPlayhead(2000);
  QTest::keyClick(screen.get(), Qt::Key_B);
  EXPECT_TRUE(shows(ui::l10n().benchNotSaved(), palette.accent));
  store->setPlayhead(6000);
  QTest::keyClick(screen.get(), Qt::Key_B);
  EXPECT_TRUE(shows(ui::l10n().benchNotSaved(), palette.accent));

  repairSaving();
  QTest::keyClick(screen.get(), Qt::Key_B);
  EXPECT_TRUE(shows(ui::l10n().benchAutosaved(), palette.ok));
}

// Built in one theme, the editor with its key dialog and hand-off sheet open shows the other
// one wholly once it is installed.
TEST_F(StoryboardScreenTest, FollowsAChangeOfTheme) {
  for (const ui::Brightness built : {ui::Brightness::light, ui::Brightness::dark}) {
    testing_support::ThemeScope scope(built);
    auto screen = openScreen();
    screen->show();
    menuEntry(*screen, 1)->trigger();
    QTest::mouseClick(testing_support::childOf<HandOffPill>(*screen), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return screen->findChildren<QDialog*>().size() == 2; }));
    ui::installTheme(ui::brevantaTheme(built == ui::Brightness::light ? ui::Brightness::dark
                                                                      : ui::Brightness::light));
    EXPECT_THAT(testing_support::themeLeftovers(*screen, built), testing::IsEmpty());
  }
}

TEST_F(StoryboardScreenTest, TheBackButtonIsNamedAfterWhereItLeadsAndReturnPressesIt) {
  ui::ReturnPressesButtons returnPresses;
  auto screen = openScreen();
  screen->show();
  ui::ThemedIconButton* back = nullptr;
  for (auto* button : testing_support::childrenOf<ui::ThemedIconButton>(*screen)) {
    if (button->glyph() != ui::MaterialIcon::moreHoriz) back = button;
  }
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->toolTip(), "Library");
  EXPECT_EQ(back->accessibleName(), "Library");
  back->setFocus();
  QTest::keyClick(back, Qt::Key_Space);
  EXPECT_EQ(leaves, 0) << "Space plays wherever the focus is";
  QTest::keyClick(back, Qt::Key_Return);
  EXPECT_EQ(leaves, 1);
}

TEST_F(StoryboardScreenTest, EveryControlHasANameAndTheMenuButtonItsTooltip) {
  auto screen = openScreen();
  screen->show();
  EXPECT_THAT(testing_support::unnamedControls(*screen), testing::IsEmpty());
  ui::ThemedIconButton* menuButton = nullptr;
  for (auto* button : testing_support::childrenOf<ui::ThemedIconButton>(*screen)) {
    if (button->glyph() == ui::MaterialIcon::moreHoriz) menuButton = button;
  }
  ASSERT_NE(menuButton, nullptr);
  EXPECT_EQ(menuButton->toolTip(), ui::l10n().moreActionsTooltip());
  EXPECT_EQ(menuButton->accessibleName(), ui::l10n().moreActionsTooltip());
}

// The press opens the menu, which takes the release: once the menu is gone, however it
// went, the button shows no press (a grey disc) any more.
TEST_F(StoryboardScreenTest, TheMenuButtonLooksAsBeforeOnceItsMenuCloses) {
  auto screen = openScreen();
  screen->show();
  ui::ThemedIconButton* menuButton = nullptr;
  for (auto* button : testing_support::childrenOf<ui::ThemedIconButton>(*screen)) {
    if (button->glyph() == ui::MaterialIcon::moreHoriz) menuButton = button;
  }
  ASSERT_NE(menuButton, nullptr);
  QMenu& menu = testing_support::childOf<HeaderRow>(*screen)->menu();
  const QImage before = menuButton->grab().toImage();
  const std::pair<const char*, std::function<void()>> closings[] = {
      {"Escape", [&] { QTest::keyClick(&menu, Qt::Key_Escape); }},
      {"an entry", [&] { menu.actions().at(3)->trigger(); menu.hide(); }},
  };
  for (const auto& [how, close] : closings) {
    QTest::mousePress(menuButton, Qt::LeftButton, {}, menuButton->rect().center());
    ASSERT_TRUE(processEventsUntil([&] { return menu.isVisible(); })) << how;
    close();
    ASSERT_TRUE(processEventsUntil([&] { return !menu.isVisible(); })) << how;
    QCoreApplication::processEvents();
    EXPECT_EQ(menuButton->grab().toImage(), before) << how;
  }
}

TEST_F(StoryboardScreenTest, ARibFlipsItsDrawerWhoseFlagOutlivesAWideWindow) {
  auto screen = openScreen();
  DrawerRib* rib = railRib(*screen);
  EXPECT_EQ(rib->accessibleName(), ui::l10n().benchTranscriptTab());
  QTest::mouseClick(rib, Qt::LeftButton);
  EXPECT_TRUE(screen->railOpen());
  screen->resize(1300, 740);
  screen->resize(1100, 740);
  EXPECT_TRUE(screen->railOpen());
  QTest::mouseClick(rib, Qt::LeftButton);
  EXPECT_FALSE(screen->railOpen());
}

TEST_F(StoryboardScreenTest, ATranscriptionShowsOnTheClosedRailsRibAndItsNewLinesMarkIt) {
  auto screen = openScreen();
  screen->show();
  const ui::AppLocalizations& texts = ui::l10n();
  DrawerRib* rib = railRib(*screen);
  menuEntry(*screen, 0)->trigger();
  ASSERT_TRUE(processEventsUntil([&] { return rib->busy(); }));
  EXPECT_EQ(rib->accessibleDescription(), texts.benchTranscribing());
  EXPECT_EQ(rib->accessibleName(), texts.benchTranscriptTab()) << "its name stays";
  // The rail's own tab says so too, for when it stands inline.
  EXPECT_EQ(screen->findChild<QTabBar*>()->tabText(0), texts.benchTranscribing());
  const QImage running = rib->grab().toImage();

  if (auto call = captureHost.expectCall("requestSpeechPermission")) {
    call->result.success(engine::Value(true));
  }
  if (auto call = captureHost.expectCall("transcribe")) {
    // How far the host has come shows on both as soon as it says.
    captureHost.callApplication("transcriptionProgress",
                                engine::ValueMap{{"path", store->mediaPath()}, {"percent", 42}});
    ASSERT_TRUE(processEventsUntil(
        [&] { return rib->accessibleDescription() == texts.benchTranscribingPercent(42); }));
    EXPECT_EQ(screen->findChild<QTabBar*>()->tabText(0), texts.benchTranscribingPercent(42));
    EXPECT_NE(rib->grab().toImage(), running);
    call->result.success(engine::ValueList{engine::ValueMap{
        {"startMs", engine::Value::integer(500)}, {"endMs", engine::Value::integer(900)},
        {"text", "Hello."}}});
  }
  ASSERT_TRUE(processEventsUntil([&] { return !rib->busy(); }));
  EXPECT_TRUE(rib->marked());
  EXPECT_TRUE(rib->accessibleDescription().isEmpty());
  EXPECT_EQ(screen->findChild<QTabBar*>()->tabText(0), texts.benchTranscriptTab());
  EXPECT_NE(rib->grab().toImage(), running);

  QTest::mouseClick(rib, Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !rib->marked(); }));
}

TEST_F(StoryboardScreenTest, ClosingTheScreenStopsThePlayer) {
  auto screen = openScreen();
  screen.reset();
  ASSERT_TRUE(processEventsUntil([&] {
    return std::count(player.log().begin(), player.log().end(), "stop") == 1;
  }));
}

}  // namespace

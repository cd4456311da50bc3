/*
 * Runs the application root against fake capture and player hosts and checks the recorder palette
 * as a user meets it. It covers the permission walkthrough, control states across recording
 * phases, theme changes, system audio standby, the saved take and its hand-off to the editor,
 * error and notice texts, the microphone and annotate switches, and the source picker. The fixture
 * sets standing replies for calls every test makes. After each action it drains events and flushes
 * the screen so that the view follows the store. Calls without a standing reply stay pending in
 * the fake host, so a test answers or fails them in the order it chooses.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/model/sidecar_editor.h"
#include "core/recorder/recorder_store.h"
#include "core/startup.h"
#include "engine/platform_views.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/core/fake_host.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "tests/support/png_bytes.h"
#include "tests/support/temporary_home.h"
#include "tests/ui/kit/theme_leftovers.h"
#include "ui/app/brevanta_app.h"
#include "ui/app/navigator.h"
#include "ui/editor/storyboard_screen.h"
#include "ui/kit/appearance.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/l10n/app_localizations.h"
#include "ui/palette/palette.h"
#include "ui/palette/permission_row.h"
#include "ui/palette/permission_walkthrough.h"
#include "ui/palette/picker_tile.h"
#include "ui/palette/recorder_palette.h"
#include "ui/palette/saved_card.h"
#include "ui/palette/source_grid.h"
#include "ui/palette/source_picker.h"
#include "ui/palette/source_tile.h"
#include "ui/palette/transport_buttons.h"

namespace {

using core::RecorderPhase;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing_support::grants;
using testing_support::processEventsUntil;
using testing_support::sourceValue;
using ui::l10n;
using ui::palette::detail::Palette;
using ui::palette::detail::PermissionWalkthrough;
using ui::palette::detail::PickerTile;
using ui::palette::detail::SourcePicker;

// The program's root over a host played by the test: the palette as a user meets it.
class RecorderPaletteTest : public testing::Test {
 protected:
  // The standing replies cover calls each test would otherwise have to answer by hand. The source
  // list holds a display with id 1 and a window with id 77.
  RecorderPaletteTest() {
    host.replyAlways("listSources", Value(ValueList{sourceValue("display", 1, "DP-1"),
                                                    sourceValue("window", 77, "Terminal")}));
    host.replyAlways("setWindow");
    host.replyAlways("systemAudioStandby");
    host.replyAlways("recoverParts", Value(ValueList{}));
    // Every source thumbnail is answered with a 16 by 9 picture, unless a test stops this reply.
    host.replyAlways("sourceThumbnail", Value(pngOf(QSize(16, 9))));
    // The editor's, when Cut opens it.
    host.replyAlways("thumbnail", Value(engine::ByteBuffer{}));
    // The player channel has its own fake host on the same messenger, and its stop calls are
    // always answered.
    player.replyAlways("stop");
  }
  // Source pickers are found among the application's top-level widgets and deleted at teardown.
  // Without this, openPicker in a later test could find a leftover one.
  ~RecorderPaletteTest() override {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (dynamic_cast<SourcePicker*>(window) != nullptr) delete window;
    }
  }

  // Starts the root with the host answering the permissions as given, unless it is told to
  // leave them waiting.
  void start(std::optional<Value> permissions = grants(true, true, false)) {
    // With nullopt, no standing reply is set, so the permissions call stays pending for the test
    // to answer or fail.
    if (permissions) host.replyAlways("permissions", *permissions);
    root = std::make_unique<ui::BrevantaApp>(std::make_unique<core::AppCore>(*messengers.app, views),
                                             nullptr);
    // 420 by 640 is the palette's window size. resizeWidth later expects 420 when the editor is
    // popped.
    root->resize(420, 640);
    root->show();
    settle();
  }
  // Lets the host's answers arrive and the screen follow the store.
  void settle() {
    // Events are drained before the flush so host answers reach the store before the screen reads
    // it.
    testing_support::drainEvents();
    screen().flush();
  }

  ui::RecorderPalette& screen() const {
    // Assumes the palette is the top screen. The dynamic_cast to a reference throws std::bad_cast
    // when another screen is on top.
    return dynamic_cast<ui::RecorderPalette&>(*root->navigator().top());
  }
  Palette& palette() const { return screen().palette(); }
  core::RecorderStore& store() const { return *root->app().recorder(); }

  void click(QWidget& widget) {
    QTest::mouseClick(&widget, Qt::LeftButton);
    settle();
  }
  Value answer(const std::string& method, const Value& reply = {}) {
    // If expectCall finds no such call, nothing is answered and an empty Value is returned.
    auto call = host.expectCall(method);
    if (!call) return {};
    call->result.success(reply);
    settle();
    // Returning the call's arguments lets a test check what was sent, for example the start call's
    // kind and id.
    return call->arguments;
  }
  void fail(const std::string& method, const std::string& message) {
    // Every failure uses the code failed, and only the message varies.
    if (auto call = host.expectCall(method)) call->result.error("failed", message);
    settle();
  }

  // Clicks record and lets the host accept start, leaving the store in the recording phase.
  void record() {
    click(palette().recordButton());
    answer("start");
  }

  // Answers the waiting thumbnail call of the source with `id`: the PNG, or an error.
  void answerThumbnail(std::int64_t id, std::optional<engine::ByteBuffer> png) {
    auto& pending = host.pending();
    // A pending thumbnail call is matched by method and source id. The answered call is removed,
    // so answering the same id twice needs two pending requests.
    const auto call = std::find_if(pending.begin(), pending.end(), [id](const auto& c) {
      return c.method == "sourceThumbnail" && c.arguments.asMap()->find("id")->toInt64() == id;
    });
    ASSERT_NE(call, pending.end()) << "no thumbnail asked for " << id;
    if (png) {
      call->result.success(Value(*png));
    } else {
      call->result.error("failed", "no picture");
    }
    pending.erase(call);
    settle();
  }
  // The source thumbnails are solid dark cyan, and the tests check only their size.
  static engine::ByteBuffer pngOf(QSize size) {
    return testing_support::solidPng(size, Qt::darkCyan);
  }

  // Answers the window's resize, with a failure when `failure` is given; gives its width.
  std::int64_t resizeWidth(const char* failure = nullptr) {
    // Returns 0 when no resize is asked for in time. Otherwise it answers or fails the first
    // pending setWindow and returns its requested width.
    auto& pending = host.pending();
    const auto isResize = [](const auto& call) { return call.method == "setWindow"; };
    if (!processEventsUntil([&] { return std::ranges::any_of(pending, isResize); })) return 0;
    const auto call = std::ranges::find_if(pending, isResize);
    const auto width = call->arguments.asMap()->find("w")->toInt64();
    if (failure) {
      call->result.error("failed", failure);
    } else {
      call->result.success({});
    }
    pending.erase(call);
    testing_support::drainEvents();
    return width;
  }

  SourcePicker* openPicker() const {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* picker = dynamic_cast<SourcePicker*>(window);
      // Only a visible picker counts, so a picker that was closed but not deleted reads as none.
      if (picker != nullptr && picker->isVisible()) return picker;
    }
    return nullptr;
  }

  // A temporary home folder, against which the saved-take folder text is abbreviated to a tilde.
  testing_support::TemporaryHome home;
  testing_support::MessengerPair messengers;
  engine::PlatformViewRegistry views;
  // Both fake hosts share the host messenger and are told apart by channel name.
  testing_support::FakeHost host{*messengers.host, core::kCaptureChannelName};
  testing_support::FakeHost player{*messengers.host, core::kPlayerChannelName};
  std::unique_ptr<ui::BrevantaApp> root;
};

// While permissions are pending, the body shows an animating spinner. Once the host answers with
// screen recording refused, the walkthrough replaces the spinner.
TEST_F(RecorderPaletteTest, TheBodyFollowsThePhase) {
  start(std::nullopt);
  EXPECT_EQ(root->window()->windowTitle(), "Brevanta");
  auto permissions = host.expectCall("permissions");
  ASSERT_TRUE(permissions);
  settle();
  EXPECT_TRUE(screen().body()->isAncestorOf(&screen().spinner()));
  EXPECT_TRUE(screen().spinner().animating());

  // The answer means screen refused and microphone granted, as the rows then show.
  permissions->result.success(grants(false, true, false));
  settle();
  ASSERT_EQ(screen().body(), screen().walkthrough());
  PermissionWalkthrough& walkthrough = *screen().walkthrough();
  EXPECT_FALSE(walkthrough.screenRow().granted());
  EXPECT_TRUE(walkthrough.micRow().granted());
  EXPECT_TRUE(walkthrough.openSettingsButton().isVisible());
  // With a permission refused, the walkthrough offers to open settings but does not show check
  // again.
  EXPECT_FALSE(walkthrough.checkAgainButton().isVisible());

  // Granted in the system meanwhile: asking again opens the palette without navigation.
  click(walkthrough.screenRow());
  // Clicking the row requests both permissions in turn, screen first, and each waits for its own
  // answer.
  answer("requestScreenPermission", Value(true));
  answer("requestMicPermission", Value(true));
  // The palette replaces the walkthrough in the same screen, so the navigator's depth stays 1 and
  // the spinner stops.
  EXPECT_EQ(screen().body(), &screen().palette());
  EXPECT_EQ(root->navigator().depth(), 1);
  EXPECT_FALSE(screen().spinner().animating());
}

// Built in one theme while recording, the palette shows the other one wholly once it is
// installed, the running time in its primary colour included.
TEST_F(RecorderPaletteTest, FollowsAChangeOfTheme) {
  // The scope builds everything in the light theme, and the dark theme is installed while
  // recording.
  testing_support::ThemeScope scope(ui::Brightness::light);
  start();
  record();
  ASSERT_EQ(store().phase(), RecorderPhase::recording);
  ui::installTheme(ui::brevantaTheme(ui::Brightness::dark));
  EXPECT_THAT(testing_support::themeLeftovers(*root, ui::Brightness::light), testing::IsEmpty());
  // The status line takes its colour per phase. The test therefore also checks that it follows the
  // new theme's primary colour, beyond the leftover scan.
  EXPECT_EQ(palette().statusLine().palette().color(QPalette::WindowText),
            ui::currentTheme().scheme.primary);
}

// A failed permissions call shows its message in the walkthrough's error text, in the theme's
// error colour. The settings and quit-and-reopen buttons each send their own host call.
TEST_F(RecorderPaletteTest, TheWalkthroughShowsWhatTheStoreReports) {
  // Standing replies let the two buttons complete without the test answering them.
  host.replyAlways("relaunch");
  host.replyAlways("openScreenRecordingSettings");
  start(std::nullopt);
  fail("permissions", "no display");
  ASSERT_TRUE(screen().walkthrough());
  PermissionWalkthrough& walkthrough = *screen().walkthrough();
  ASSERT_EQ(screen().body(), &walkthrough);
  EXPECT_TRUE(walkthrough.errorText().isVisible());
  EXPECT_TRUE(walkthrough.errorText().text().contains("no display"));
  EXPECT_EQ(walkthrough.errorText().palette().color(QPalette::WindowText),
            ui::currentTheme().scheme.error);

  click(walkthrough.openSettingsButton());
  click(walkthrough.quitReopenButton());
  // Counts how many times a method appears in the host's log of received calls.
  const auto calls = [&](const char* method) {
    return std::count(host.log().begin(), host.log().end(), method);
  };
  // Relaunch may be sent after the click returns, so the test waits for exactly one.
  EXPECT_TRUE(processEventsUntil([&] { return calls("relaunch") == 1; }));
  EXPECT_EQ(calls("openScreenRecordingSettings"), 1);

  // Granting from the row's button asks for both permissions, screen first.
  click(walkthrough.screenRow().grantButton());
  answer("requestScreenPermission", Value(false));
  answer("requestMicPermission", Value(false));
  // Refused again, the microphone row stays ungranted and keeps its grant button visible.
  EXPECT_FALSE(walkthrough.micRow().granted());
  EXPECT_TRUE(walkthrough.micRow().grantButton().isVisible());
}

// What a person sees of each control in each phase of a recording.
struct Controls {
  // Whether the library, settings, source tile and the three switches accept input.
  bool library, settings, tile, mic, systemAudio, camera;
  // Whether record is shown and enabled, whether the stop group is shown, and whether scrap is
  // enabled.
  bool recordShown, recordEnabled, recordingControlsShown, scrapEnabled;
  // The status line's text, which is a single space when idle, the running time while recording,
  // and a phase text otherwise.
  QString status;

  // The defaulted comparison lets each EXPECT_EQ check a whole snapshot in one step.
  bool operator==(const Controls&) const = default;
};

// gtest uses this overload to print a mismatching snapshot field by field.
void PrintTo(const Controls& c, std::ostream* out) {
  *out << "library " << c.library << " settings " << c.settings << " tile " << c.tile << " mic "
       << c.mic << " system " << c.systemAudio << " camera " << c.camera << " record "
       << c.recordShown << "/" << c.recordEnabled << " recording " << c.recordingControlsShown
       << " scrap " << c.scrapEnabled << " status \"" << c.status.toStdString() << "\"";
}

// Idle enables everything. Recording locks the library, settings, tile and audio switches but
// keeps the camera, and swaps record for stop and scrap. Pausing disables scrap and turns pause
// into resume. Saving restores the side controls and shows record disabled, with no stop group.
TEST_F(RecorderPaletteTest, ControlsFollowTheRecordingsPhases) {
  start();
  const auto controls = [this] {
    Palette& p = palette();
    return Controls{p.libraryButton().isEnabled(),       p.settingsButton().isEnabled(),
                    p.sourceTile().isEnabled(),          p.micRow().toggle().isEnabled(),
                    p.systemAudioRow().toggle().isEnabled(), p.cameraRow().toggle().isEnabled(),
                    p.recordButton().isVisible(),        p.recordButton().isEnabled(),
                    p.stopButton().isVisible(),          p.scrapButton().isEnabled(),
                    p.statusLine().text()};
  };
  // The paused text is built for 00:00, the time the status showed while recording.
  const QString paused = l10n().elapsedPaused("00:00");
  // Field order follows the struct: six enabled states, then record shown and enabled, stop shown,
  // scrap enabled, and the status text.
  EXPECT_EQ(controls(), (Controls{true, true, true, true, true, true, true, true, false, true, " "}));

  record();
  ASSERT_EQ(store().phase(), RecorderPhase::recording);
  EXPECT_EQ(controls(),
            (Controls{false, false, false, false, false, true, false, true, true, true, "00:00"}));
  EXPECT_EQ(palette().statusLine().palette().color(QPalette::WindowText),
            ui::currentTheme().scheme.primary);
  EXPECT_EQ(palette().pauseButton().toolTip(), l10n().pauseTooltip());

  click(palette().pauseButton());
  answer("pause");
  // While paused, the status line uses the on-surface colour instead of primary, and the pause
  // button shows a play glyph named resume.
  EXPECT_EQ(controls(),
            (Controls{false, false, false, false, false, true, false, true, true, false, paused}));
  EXPECT_EQ(palette().statusLine().palette().color(QPalette::WindowText),
            ui::currentTheme().scheme.onSurface);
  EXPECT_EQ(palette().pauseButton().glyph(), ui::MaterialIcon::playArrow);
  EXPECT_EQ(palette().pauseButton().accessibleName(), l10n().resumeTooltip());

  click(palette().stopButton());
  ASSERT_EQ(store().phase(), RecorderPhase::saving);
  // Clicking stop enters saving at once, before any stop answer, with the saving text as status.
  EXPECT_EQ(controls(), (Controls{true, true, true, true, true, true, true, false, false, false,
                                  l10n().savingEllipsis()}));
}

// The host listens to the system audio ahead of a recording while the palette is on screen,
// and not while another screen covers it.
TEST_F(RecorderPaletteTest, ThePaletteOnScreenHasTheSystemAudioListenedTo) {
  // The standing reply is removed, so each standby call waits and its on argument can be read.
  host.stopReplyingAlways("systemAudioStandby");
  const auto standby = [this] {
    auto& pending = host.pending();
    const auto isStandby = [](const auto& call) { return call.method == "systemAudioStandby"; };
    if (!processEventsUntil([&] { return std::ranges::any_of(pending, isStandby); })) {
      // A missing call yields a string Value, which cannot equal the boolean expected and so fails
      // clearly.
      return Value("none asked");
    }
    const auto call = std::ranges::find_if(pending, isStandby);
    const Value on = *call->arguments.asMap()->find("on");
    call->result.success({});
    pending.erase(call);
    testing_support::drainEvents();
    return on;
  };
  start();
  EXPECT_EQ(standby(), Value(true));
  // Opening settings covers the palette and turns standby off. Popping back uncovers it and turns
  // standby on again.
  QTest::mouseClick(&palette().settingsButton(), Qt::LeftButton);
  EXPECT_EQ(standby(), Value(false));
  root->navigator().pop();
  EXPECT_EQ(standby(), Value(true));
}

// The start call carries the selected source, which is the first listed display, and a path that
// the app chose. Answering stop with that path returns the store to idle and shows the saved card
// with the file's name.
TEST_F(RecorderPaletteTest, TheRecordButtonRecordsTheSelectedSourceAndShowsTheSavedTake) {
  start();
  click(palette().recordButton());
  const Value arguments = answer("start");
  EXPECT_EQ(*arguments.asMap()->find("kind"), Value("display"));
  EXPECT_EQ(*arguments.asMap()->find("id"), Value::integer(1));
  // The same path is sent back in the stop answer, so the saved card names the file that was
  // started.
  const std::string path = *arguments.asMap()->find("path")->asString();
  EXPECT_FALSE(palette().savedCard().isVisible());

  click(palette().stopButton());
  answer("stop", Value(ValueMap{{"path", path}, {"durationMs", 4200}, {"width", 1920},
                                {"height", 1080}}));
  ASSERT_EQ(store().phase(), RecorderPhase::idle);
  ASSERT_TRUE(palette().savedCard().isVisible());
  EXPECT_EQ(palette().savedCard().fileName().text(),
            QString::fromStdString(path).section('/', -1));
  EXPECT_TRUE(palette().savedCard().fileName().text().startsWith("Brevanta "));
  // The folder text abbreviates the save folder against the temporary home.
  EXPECT_EQ(palette().folderText().text(), l10n().recordingsSaveTo("~/Videos/Brevanta"));

  // Cut opens the take's project in the editor over the palette, at the editor's size; a
  // window that cannot be resized keeps nobody from editing. Back returns to the palette.
  core::SidecarEditor::write(core::SidecarEditor::sidecarPathFor(path),
                             testing_support::takeOf({{0, 4200}}));
  // The take's project is written beside its media so that Cut has something to open. setWindow is
  // then left pending so that resizeWidth can answer it.
  host.stopReplyingAlways("setWindow");
  QTest::mouseClick(&palette().savedCard().cutButton(), Qt::LeftButton);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return root->navigator().depth() == 2; }));
  EXPECT_NE(dynamic_cast<ui::StoryboardScreen*>(root->navigator().top()), nullptr);
  // The editor asks for a 1100-wide window. Failing that request must leave the editor open at
  // depth 2.
  EXPECT_EQ(resizeWidth("no window"), 1100);
  EXPECT_EQ(root->navigator().depth(), 2);
  root->navigator().pop();
  EXPECT_EQ(root->navigator().top(), &screen());
  // Back at the palette, the window is asked to return to the palette's width of 420.
  EXPECT_EQ(resizeWidth(), 420);
}

// A failed start leaves the phase idle and shows the host's message in the error colour, with no
// notice shown. A successful start clears the error. Scrap then shows the catalogue's scrapped
// notice.
TEST_F(RecorderPaletteTest, FailuresAndNoticesOfTheStoreAreShown) {
  start();
  click(palette().recordButton());
  fail("start", "A recording is already running.");
  EXPECT_EQ(store().phase(), RecorderPhase::idle);
  ASSERT_TRUE(palette().errorText().isVisible());
  EXPECT_TRUE(palette().errorText().text().contains("A recording is already running."));
  EXPECT_EQ(palette().errorText().palette().color(QPalette::WindowText),
            ui::currentTheme().scheme.error);
  EXPECT_FALSE(palette().noticeText().isVisible());

  record();
  EXPECT_FALSE(palette().errorText().isVisible()) << "a new start clears the error";
  // Waits until some time is recorded before scrapping.
  ASSERT_TRUE(processEventsUntil([&] { return store().recordedMs() > 0; }));
  click(palette().scrapButton());
  ASSERT_TRUE(palette().noticeText().isVisible());
  // The expected notice is the catalogue's scrapped text for zero seconds.
  EXPECT_EQ(palette().noticeText().text(), l10n().msgScrapped(0));

  // The camera still works while recording; its refusal comes through the catalogue.
  click(palette().cameraRow().toggle());
  // The refused camera shows the catalogue's denied text in place of any error, and its switch
  // stays off.
  answer("requestCameraPermission", Value(false));
  EXPECT_EQ(palette().errorText().text(), l10n().msgCameraDenied());
  EXPECT_FALSE(palette().cameraRow().value());
}

// Without microphone permission, the switch shows off although the store's micOn is true, and a
// not-granted subtitle is shown. Clicking the switch requests permission instead of switching.
// Once the permission is granted, the switch shows on and the subtitle hides.
TEST_F(RecorderPaletteTest, TheMicrophoneSwitchAsksForPermissionInsteadOfSwitching) {
  start(grants(true, false, false));
  ui::ToggleRow& mic = palette().micRow();
  EXPECT_TRUE(store().micOn());
  EXPECT_FALSE(mic.value()) << "off whatever micOn is, while not granted";
  EXPECT_FALSE(mic.subtitleText().isHidden());
  EXPECT_EQ(mic.subtitleText().text(), l10n().micNotGranted());

  click(mic.toggle());
  answer("requestMicPermission", Value(true));
  EXPECT_TRUE(mic.value());
  EXPECT_TRUE(mic.subtitleText().isHidden());

  // Once granted, a click turns micOn off in the store without any host call.
  click(mic.toggle());
  EXPECT_FALSE(store().micOn());
  EXPECT_FALSE(mic.value());
  EXPECT_TRUE(host.pending().empty()) << "a granted microphone switches without the host";
}

// The annotate button mirrors the store rather than its own click. It stays unchecked until the
// host accepts the overlay. A failed attempt to turn it off leaves it checked and shows the host's
// message.
TEST_F(RecorderPaletteTest, AnnotateShowsTheStoresStateNotItsOwn) {
  start();
  record();
  ui::ThemedIconButton& annotate = palette().annotateButton();
  click(annotate);
  EXPECT_FALSE(annotate.isChecked()) << "not before the overlay is open";
  // The click sends annotate with on set to true, and answer returns those arguments.
  EXPECT_EQ(answer("annotate"), Value(ValueMap{{"on", true}}));
  EXPECT_TRUE(annotate.isChecked());
  EXPECT_EQ(annotate.accessibleName(), l10n().annotateOnTooltip());

  click(annotate);
  fail("annotate", "overlay gone");
  EXPECT_TRUE(annotate.isChecked());
  EXPECT_TRUE(palette().errorText().text().contains("overlay gone"));
}

// With no sources, record is disabled and the tile describes no source. After two sources are
// listed, the picker opens. Thumbnails are answered by hand: the window's fails and keeps a null
// picture, and the display's two requests both get a 36 by 20 picture.
TEST_F(RecorderPaletteTest, ThePickerListsTheSourcesAndSelectsOne) {
  host.replyAlways("listSources", Value(ValueList{}));
  start();
  EXPECT_FALSE(palette().recordButton().isEnabled()) << "nothing to record";
  EXPECT_EQ(palette().sourceTile().accessibleDescription(), l10n().noSource());

  host.replyAlways("listSources", Value(ValueList{sourceValue("display", 1, "DP-1"),
                                                  sourceValue("window", 77, "Terminal")}));
  // Thumbnail calls now wait, so the test controls each answer and can fail one.
  host.stopReplyingAlways("sourceThumbnail");
  click(palette().sourceTile());
  SourcePicker* picker = openPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->size(), QSize(640, 520)) << "its own size, not the palette's less a margin";
  ASSERT_EQ(picker->grid().tiles().size(), 2u);
  // Each tile in view asks for its thumbnail; a failed one keeps the placeholder and a slow
  // one keeps nobody waiting.
  auto* display = static_cast<PickerTile*>(picker->grid().tiles()[0]);
  auto* window = static_cast<PickerTile*>(picker->grid().tiles()[1]);
  // The palette's own tile and the picker's two.
  ASSERT_TRUE(processEventsUntil([&] { return host.pending().size() == 3; }));
  answerThumbnail(77, std::nullopt);
  answerThumbnail(1, pngOf(QSize(36, 20)));
  // The display is asked for twice, once for the palette's own tile and once for the picker's
  // tile. Each request needs its own answer.
  answerThumbnail(1, pngOf(QSize(36, 20)));
  EXPECT_TRUE(window->thumbnailRequested());
  EXPECT_TRUE(window->picture().isNull());
  EXPECT_EQ(display->picture().size(), QSize(36, 20));
  EXPECT_EQ(palette().sourceTile().picture().size(), QSize(36, 20));
  EXPECT_EQ(window->accessibleName(), "Terminal");

  // Clicking the window's tile closes the picker, selects id 77 in the store, renames the
  // palette's tile and enables record.
  click(*window);
  EXPECT_EQ(openPicker(), nullptr);
  ASSERT_TRUE(store().selectedSource());
  EXPECT_EQ(store().selectedSource()->id, 77);
  EXPECT_EQ(palette().sourceTile().accessibleDescription(), "Terminal");
  EXPECT_TRUE(palette().recordButton().isEnabled());
}

// The picker closes as soon as selectRegion is sent, before the user drags. The answered 640 by
// 480 region then describes the tile.
TEST_F(RecorderPaletteTest, SelectRegionClosesThePickerThenLetsTheUserDrag) {
  start();
  click(palette().sourceTile());
  SourcePicker* picker = openPicker();
  ASSERT_NE(picker, nullptr);
  ui::ThemedButton& region = picker->regionButton();
  EXPECT_EQ(region.accessibleName(), l10n().selectRegion());

  QTest::mouseClick(&region, Qt::LeftButton);
  auto call = host.expectCall("selectRegion");
  ASSERT_TRUE(call);
  EXPECT_EQ(openPicker(), nullptr) << "closed before the drag";
  call->result.success(
      Value(ValueMap{{"x", 10}, {"y", 20}, {"w", 640}, {"h", 480}, {"displayId", 1}}));
  settle();
  EXPECT_EQ(palette().sourceTile().accessibleDescription(), "Region 640×480");
}

// listSources is left pending while the permission is withdrawn and the store rerun. The late
// listing must not open a picker for a palette that is no longer shown.
TEST_F(RecorderPaletteTest, APickerWhoseTileLeftTheScreenOpensNothing) {
  start();
  host.stopReplyingAlways("listSources");
  click(palette().sourceTile());
  auto listing = host.expectCall("listSources");
  ASSERT_TRUE(listing);

  // Meanwhile the permission was withdrawn: the walkthrough replaces the palette.
  host.replyAlways("permissions", grants(false, true, false));
  // Rerunning init with screen recording refused makes the walkthrough replace the palette.
  testing_support::runTask(store().init());
  settle();
  ASSERT_EQ(screen().body(), screen().walkthrough());

  listing->result.success(Value(ValueList{sourceValue("display", 1, "DP-1")}));
  settle();
  EXPECT_EQ(openPicker(), nullptr);
}

}  // namespace

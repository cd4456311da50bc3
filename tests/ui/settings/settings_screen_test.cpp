#include "ui/settings/settings_screen.h"

#include <filesystem>
#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/startup.h"
#include "engine/platform_views.h"
#include "services/ai_key_store.h"
#include "services/google_auth.h"
#include "tests/core/fake_host.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "tests/support/temporary_home.h"
#include "tests/support/unnamed_controls.h"
#include "tests/ui/kit/theme_leftovers.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/kit/key_cap.h"
#include "ui/kit/appearance.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/themed_combo_box.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/mic_choice.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing_support::FakeHost;
using testing_support::processEventsUntil;

Value inputs(std::initializer_list<std::pair<const char*, const char*>> idsAndLabels) {
  ValueList list;
  for (const auto& [id, label] : idsAndLabels) {
    list.push_back(Value(ValueMap{{"id", id}, {"label", label}}));
  }
  return Value(std::move(list));
}

// By dynamic_cast: our widget classes carry no meta-object of their own, so findChildren
// would take any widget of their Qt base for them.
template <typename Widget>
Widget& named(const QWidget& screen, const QString& accessibleName) {
  for (QWidget* child : screen.findChildren<QWidget*>()) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget != nullptr && widget->accessibleName() == accessibleName) return *widget;
  }
  throw std::logic_error("no widget named " + accessibleName.toStdString());
}

void clickSegment(SegmentedChoice& choice, int index) {
  const int width = choice.width() / static_cast<int>(choice.labels().size());
  QTest::mouseClick(&choice, Qt::LeftButton, {}, QPoint(width * index + width / 2, choice.height() / 2));
}

class SettingsScreenTest : public testing::Test {
 protected:
  std::unique_ptr<SettingsScreen> makeScreen() {
    auto newAuth = [this] {
      return services::GoogleAuth::create(
          services::DriveConfig(path("drive_config.json"), {"id", "secret"}).load(),
          {.tokenFile = path("drive_token.json")});
    };
    auto screen = std::make_unique<SettingsScreen>(prefs, capture, newAuth, [] {}, keyStore);
    screen->resize(640, 700);
    screen->show();
    return screen;
  }
  fs::path path(const char* name) const { return fs::path(folder.path().toStdString()) / name; }
  ThemedComboBox& micDropDown(const QWidget& screen) const {
    return named<ThemedComboBox>(screen, "Microphone");
  }
  static QStringList entries(const QComboBox& dropDown) {
    QStringList labels;
    for (int i = 0; i < dropDown.count(); ++i) labels << dropDown.itemText(i);
    return labels;
  }

  QTemporaryDir folder;
  std::shared_ptr<core::PrefsStore> prefs = std::make_shared<core::PrefsStore>(path("prefs.json"));
  testing_support::MessengerPair messengers;
  FakeHost captureHost{*messengers.host, core::kCaptureChannelName};
  std::shared_ptr<core::MethodChannelCapture> capture =
      std::make_shared<core::MethodChannelCapture>(*messengers.app);
  services::FileAiKeyStore keyStore{path("key")};
};

TEST_F(SettingsScreenTest, ChoicesAndTheSwitchWriteThePreferencesAndTheScreenFollows) {
  captureHost.replyAlways("audioInputs", inputs({}));
  auto screen = makeScreen();
  auto& quality = named<SegmentedChoice>(*screen, "Quality");
  auto& frameRate = named<SegmentedChoice>(*screen, "Frame rate");
  EXPECT_EQ(quality.selected(), 0);
  EXPECT_EQ(frameRate.selected(), 0);

  clickSegment(quality, 1);
  clickSegment(frameRate, 1);
  QTest::mouseClick(&named<ToggleSwitch>(*screen, "Clean desktop"), Qt::LeftButton);
  EXPECT_EQ(base::readFile(prefs->file()),
            "{\n  \"maxEdge\": 3840,\n  \"fps\": 60,\n  \"cleanDesktop\": true\n}");
  ASSERT_TRUE(processEventsUntil([&] { return quality.selected() == 1; }));
  EXPECT_EQ(frameRate.selected(), 1);
  EXPECT_TRUE(named<ToggleSwitch>(*screen, "Clean desktop").value());

  // A value the screen does not offer selects no segment.
  prefs->setFps(24);
  ASSERT_TRUE(processEventsUntil([&] { return frameRate.selected() == -1; }));
}

TEST_F(SettingsScreenTest, EveryControlHasAName) {
  captureHost.replyAlways("audioInputs", inputs({}));
  auto screen = makeScreen();
  EXPECT_THAT(testing_support::unnamedControls(*screen), testing::IsEmpty());
}

TEST_F(SettingsScreenTest, HotKeyRowsShowTheKeysGrabbedOnThisDesktop) {
  captureHost.replyAlways("audioInputs", inputs({}));
  auto screen = makeScreen();
  QStringList keys;
  for (QWidget* child : screen->findChildren<QWidget*>()) {
    if (auto* cap = dynamic_cast<KeyCap*>(child)) keys << cap->keys();
  }
  EXPECT_EQ(keys, (QStringList{"Super+Alt+R", "Super+Alt+P", "Super+Alt+⌫"}));
}

// Built in one theme, the screen shows the other one wholly once it is installed.
TEST_F(SettingsScreenTest, FollowsAChangeOfTheme) {
  captureHost.replyAlways("audioInputs", inputs({{"usb", "USB Microphone"}}));
  for (const Brightness built : {Brightness::light, Brightness::dark}) {
    testing_support::ThemeScope scope(built);
    auto screen = makeScreen();
    testing_support::drainEvents();
    installTheme(brevantaTheme(built == Brightness::light ? Brightness::dark : Brightness::light));
    EXPECT_THAT(testing_support::themeLeftovers(*screen, built), testing::IsEmpty());
  }
}

TEST(MicChoiceTest, ShowsTheStoredInputOnlyWhileTheHostListsIt) {
  using settings::detail::micEntries;
  using settings::detail::shownMicEntry;
  const std::vector<core::AudioInput> listed{{"usb", "USB Microphone"}, {"pci", "Built-in"}};
  struct Case {
    std::vector<core::AudioInput> inputs;
    std::optional<std::string> stored;
    int shown;
  };
  const Case cases[] = {
      {listed, std::nullopt, 0},
      {listed, "pci", 2},
      {listed, "gone", 0},
      {{}, "usb", 0},
      {{{"twin", "A"}, {"twin", "B"}}, "twin", 1},
  };
  for (const Case& c : cases) {
    const auto entries = micEntries(c.inputs, "System default");
    EXPECT_EQ(entries.front(), (settings::detail::MicEntry{"System default", std::nullopt}));
    EXPECT_EQ(entries.size(), c.inputs.size() + 1);
    EXPECT_EQ(shownMicEntry(entries, c.stored), c.shown) << c.stored.value_or("none");
  }
}

TEST_F(SettingsScreenTest, MicPickerShowsOnlyTheDefaultUntilTheHostAnswersAndOnlyItsLatestAnswer) {
  prefs->setMicDeviceId("gone");
  auto screen = makeScreen();
  ThemedComboBox& dropDown = micDropDown(*screen);
  auto first = captureHost.expectCall("audioInputs");
  EXPECT_EQ(entries(dropDown), QStringList{"System default"});

  // Another build asks again; the older answer arriving last is dropped.
  prefs->setFps(60);
  auto second = captureHost.expectCall("audioInputs");
  second->result.success(inputs({{"usb", "USB Microphone"}, {"pci", "Built-in"}}));
  first->result.success(inputs({{"old", "Unplugged"}}));
  ASSERT_TRUE(processEventsUntil([&] { return dropDown.count() == 3; }));
  testing_support::drainEvents();
  EXPECT_EQ(entries(dropDown), (QStringList{"System default", "USB Microphone", "Built-in"}));
  // The stored microphone is not listed: the default shows and the stored id stays.
  EXPECT_EQ(dropDown.currentIndex(), 0);
  EXPECT_EQ(prefs->micDeviceId(), "gone");
  EXPECT_EQ(core::PrefsStore(prefs->file()).micDeviceId(), "gone");

  captureHost.replyAlways("audioInputs", inputs({{"usb", "USB Microphone"}, {"pci", "Built-in"}}));
  QTest::keyClick(&dropDown, Qt::Key_Down);
  EXPECT_EQ(prefs->micDeviceId(), "usb");
  QTest::keyClick(&dropDown, Qt::Key_Up);
  EXPECT_EQ(prefs->micDeviceId(), std::nullopt);
}

// A listing that fails keeps the microphones listed last; before any listing, only the
// system default is offered.
TEST_F(SettingsScreenTest, AFailedListingOfTheInputsKeepsTheLastList) {
  prefs->setMicDeviceId("usb");
  auto screen = makeScreen();
  ThemedComboBox& dropDown = micDropDown(*screen);
  captureHost.expectCall("audioInputs")->result.error("boom", "no sound server");
  testing_support::drainEvents();
  EXPECT_EQ(entries(dropDown), QStringList{"System default"});

  prefs->setFps(60);
  captureHost.expectCall("audioInputs")->result.success(inputs({{"usb", "USB Microphone"}}));
  ASSERT_TRUE(processEventsUntil([&] { return dropDown.count() == 2; }));
  prefs->setFps(30);
  captureHost.expectCall("audioInputs")->result.error("boom", "no sound server");
  testing_support::drainEvents();
  EXPECT_EQ(entries(dropDown), (QStringList{"System default", "USB Microphone"}));
  EXPECT_EQ(dropDown.currentIndex(), 1);
  EXPECT_EQ(prefs->micDeviceId(), "usb");
}

// Among the themed controls the drop-down is one of them: the buttons' rounded outline in
// the theme's line colour, not the platform's frame.
TEST_F(SettingsScreenTest, TheMicrophoneDropDownIsDrawnInTheTheme) {
  captureHost.replyAlways("audioInputs", inputs({}));
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    installTheme(brevantaTheme(brightness));
    auto screen = makeScreen();
    QComboBox& dropDown = named<QComboBox>(*screen, "Microphone");
    const QImage picture = dropDown.grab().toImage();
    const BrevantaTheme& theme = currentTheme();
    const QColor background = screen->palette().color(QPalette::Window);
    const auto near = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                 std::abs(a.blue() - b.blue()) < 24;
    };
    EXPECT_TRUE(near(picture.pixelColor(0, 0), background)) << "a rounded corner";
    EXPECT_TRUE(near(picture.pixelColor(picture.width() / 2, 0),
                     overlay(background, theme.line, 1)))
        << "the outline";
  }
  installTheme(brevantaTheme(Brightness::light));
}

// The palette's settings button: the window at the settings' size, the screen, and the
// palette's size again on the way back.
TEST(SettingsNavigationTest, OpensAtTheSettingsSizeAndTheBackArrowReturnsToThePalettesSize) {
  testing_support::TemporaryHome home;
  testing_support::MessengerPair messengers;
  engine::PlatformViewRegistry views;
  FakeHost capture{*messengers.host, core::kCaptureChannelName};
  capture.replyAlways("permissions", testing_support::grants(false, false, false));
  capture.replyAlways("audioInputs", inputs({}));
  capture.replyAlways("recoverParts", Value(engine::ValueList{}));
  core::AppCore app{*messengers.app, views};
  QStackedWidget stack;
  Navigator navigator{stack};
  navigator.setHome(new QWidget);
  Navigation navigation{app, navigator};
  const auto nextResizeWidth = [&] {
    auto call = capture.expectCall("setWindow");
    if (!call) return std::int64_t{0};
    call->result.success(Value(true));
    return call->arguments.asMap()->find("w")->asInt().value_or(0);
  };

  navigation.openSettings();
  ASSERT_NE(dynamic_cast<SettingsScreen*>(navigator.top()), nullptr);
  EXPECT_EQ(nextResizeWidth(), 640);
  // The styles survive the page's move into the stack.
  stack.show();
  const QLabel& title = named<QLabel>(*navigator.top(), "Recording");
  EXPECT_EQ(title.text(), "RECORDING");
  EXPECT_NEAR(title.font().letterSpacing(), 1.1, 1.0 / 64);  // QFont keeps 1/64 px
  auto& back = named<ThemedIconButton>(*navigator.top(), "Brevanta");
  QTest::mouseClick(&back, Qt::LeftButton);
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(nextResizeWidth(), 420);
}

}  // namespace
}  // namespace ui

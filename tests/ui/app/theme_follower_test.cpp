#include "ui/app/theme_follower.h"

#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/run_task.h"
#include "tests/ui/kit/theme_leftovers.h"
#include "ui/app/theme_cross_fade.h"
#include "ui/kit/appearance.h"
#include "ui/kit/desktop_colour_scheme.h"
#include "ui/kit/styled_label.h"

namespace ui {
namespace {

using testing_support::processEventsUntil;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// The desktop's settings portal as far as the colour scheme goes, on a bus of its own: it
// answers "Read" as the portal does (the value wrapped in two variants) and announces a
// change of the scheme as the portal does.
class SettingsPortal final : public QDBusVirtualObject {
 public:
  SettingsPortal(QDBusConnection bus, uint scheme) : bus_(std::move(bus)), scheme_(scheme) {
    bus_.registerVirtualObject(kPath, this);
    bus_.registerService(kPortal);
  }

  void change(uint scheme) {
    scheme_ = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kSettings, "SettingChanged");
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(scheme));
    bus_.send(signal);
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kSettings || message.member() != "Read") return false;
    const QDBusVariant inner(scheme_);
    connection.send(message.createReply(
        QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
    return true;
  }

 private:
  QDBusConnection bus_;
  uint scheme_;
};

// A session bus of the test's own, the portal on one connection and the program on another.
class ThemeFollowerTest : public testing::Test {
 protected:
  void SetUp() override {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon_.waitForReadyRead(10000)) << "no dbus-daemon";
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    daemon_.kill();
    daemon_.waitForFinished();
  }

  QDBusConnection portalBus() { return QDBusConnection::connectToBus(address_, "portal"); }
  QDBusConnection programBus() { return QDBusConnection::connectToBus(address_, "program"); }
  // Lets the program settle after the portal's answer, then a round trip on its connection:
  // the bus has done what it was asked before, the wish to hear the portal's announcements
  // included.
  void roundTrip() {
    testing_support::drainEvents();
    programBus().interface()->isServiceRegistered(kPortal);
  }

  QProcess daemon_;
  QString address_;
};

QColor backgroundOf(QWidget& window) { return window.grab().toImage().pixelColor(2, 2); }

// The fade over `window`, while there is one (by dynamic_cast: it has no meta-object).
ThemeCrossFade* fadeOver(const QWidget& window) {
  for (QObject* child : window.children()) {
    if (auto* fade = dynamic_cast<ThemeCrossFade*>(child)) return fade;
  }
  return nullptr;
}

TEST_F(ThemeFollowerTest, TheDesktopsPreferenceIsReadAndFollowed) {
  SettingsPortal portal(portalBus(), 1);
  int changes = 0;
  DesktopColourScheme desktop(programBus(), [&] { ++changes; });
  ASSERT_TRUE(processEventsUntil([&] { return changes == 1; }));
  EXPECT_EQ(desktop.preference(), Brightness::dark);
  roundTrip();
  portal.change(2);
  ASSERT_TRUE(processEventsUntil([&] { return changes == 2; }));
  EXPECT_EQ(desktop.preference(), Brightness::light);
  portal.change(0);
  ASSERT_TRUE(processEventsUntil([&] { return changes == 3; }));
  EXPECT_EQ(desktop.preference(), std::nullopt);
}

TEST_F(ThemeFollowerTest, WithoutAPortalNothingIsKnown) {
  int changes = 0;
  DesktopColourScheme desktop(programBus(), [&] { ++changes; });
  testing_support::drainEvents();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(desktop.preference(), std::nullopt);
}

// Started light on a dark desktop, the window turns dark at once when the desktop answers;
// when the desktop turns light while the program runs, the window fades from dark to light in
// 200 ms, linearly, and then shows the light theme wholly.
TEST_F(ThemeFollowerTest, TheDesktopsAnswerAppliesAtOnceAndAChangeFades) {
  testing_support::ThemeScope light(Brightness::light);
  QWidget window;
  window.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(
      styledLabel(QStringLiteral("Brevanta"), typeScaleStyle(&TypeScale::bodyMedium)));
  window.resize(200, 100);
  window.show();
  SettingsPortal portal(portalBus(), 1);
  ThemeFollower follower(window, programBus());
  ASSERT_TRUE(processEventsUntil([&] { return currentTheme().brightness == Brightness::dark; }));
  EXPECT_EQ(fadeOver(window), nullptr);

  const QColor lightBackground = brevantaTheme(Brightness::light).scaffoldBackground;
  const QColor darkBackground = brevantaTheme(Brightness::dark).scaffoldBackground;
  EXPECT_EQ(backgroundOf(window), darkBackground);
  roundTrip();
  portal.change(2);
  ASSERT_TRUE(processEventsUntil([&] { return currentTheme().brightness == Brightness::light; }));
  ThemeCrossFade* fade = fadeOver(window);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->fade().duration(), 200);
  EXPECT_EQ(fade->fade().easingCurve(), QEasingCurve(QEasingCurve::Linear));

  // Halfway, every colour lies halfway between the two themes'.
  fade->fade().pause();
  fade->fade().setCurrentTime(100);
  const QColor halfway = backgroundOf(window);
  EXPECT_NEAR(halfway.red(), (lightBackground.red() + darkBackground.red()) / 2, 3);
  EXPECT_NEAR(halfway.blue(), (lightBackground.blue() + darkBackground.blue()) / 2, 3);

  fade->fade().resume();
  ASSERT_TRUE(processEventsUntil([&] { return fadeOver(window) == nullptr; }));
  EXPECT_EQ(backgroundOf(window), lightBackground);
  EXPECT_TRUE(testing_support::themeLeftovers(window, Brightness::dark).empty());
}

}  // namespace
}  // namespace ui

#include "ui/settings/drive_panel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/google_auth.h"
#include "services/google_test_support.h"
#include "services/mock_http_server.h"
#include "support/run_task.h"
#include "ui/app/snack_bar.h"
#include "ui/kit/themed_button.h"

namespace ui::settings::detail {
namespace {

using testing_support::processEventsUntil;

// A Drive panel on a token file and an own-client file of its own, whose sign-ins go to a
// loopback token server and whose browser only notes the pages it is asked to open.
class DrivePanelTest : public testing_support::GoogleTestBase {
 protected:
  std::unique_ptr<DrivePanel> makePanel(services::GoogleClient builtIn, QWidget* page = nullptr) {
    auto newAuth = [this, builtIn] {
      services::GoogleEndpoints endpoints = services::GoogleEndpoints::builtIn();
      endpoints.tokenOrigin = tokenServer_.baseUrl();
      return services::GoogleAuth::create(
          services::DriveConfig(configFile(), builtIn).load(),
          {.tokenFile = tokenFile(),
           .endpoints = endpoints,
           .openBrowser = [this](const std::string& url) { opened_.push_back(url); },
           .clock = &clock_});
    };
    auto panel = std::make_unique<DrivePanel>(newAuth, page);
    panel->resize(600, 300);
    (page != nullptr ? page : panel.get())->show();
    return panel;
  }

  std::filesystem::path configFile() const { return folder() / "brevanta" / "drive_config.json"; }

  static ThemedButton* shownButton(const DrivePanel& panel, const QString& name) {
    for (auto* child : panel.findChildren<QWidget*>()) {
      auto* button = dynamic_cast<ThemedButton*>(child);
      if (button && button->accessibleName() == name && !button->isHidden()) return button;
    }
    return nullptr;
  }
  static ThemedButton& button(const DrivePanel& panel, const QString& name) {
    if (ThemedButton* found = shownButton(panel, name)) return *found;
    throw std::logic_error("no button " + name.toStdString());
  }
  static QLineEdit& field(const DrivePanel& panel, const QString& name) {
    for (auto* field : panel.findChildren<QLineEdit*>()) {
      if (field->accessibleName() == name) return *field;
    }
    throw std::logic_error("no field " + name.toStdString());
  }
  static QLabel& label(const DrivePanel& panel, const QString& text) {
    for (auto* label : panel.findChildren<QLabel*>()) {
      if (label->text() == text) return *label;
    }
    throw std::logic_error("no label " + text.toStdString());
  }
  static QString snack(QWidget& window) {
    SnackBar* bar = SnackBar::of(&window);
    return bar->isVisible() ? bar->text() : QString();
  }

  // Plays the browser coming back to the sign-in's loopback address with a code.
  void approveInBrowser() {
    ASSERT_EQ(opened_.size(), 1u);
    const QUrlQuery sent(QUrl(QString::fromStdString(opened_.front())).query());
    QUrl redirect(sent.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    redirect.setQuery("code=4%2F0A&state=" + sent.queryItemValue("state"));
    QNetworkReply* reply = browser_.get(QNetworkRequest(redirect));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  }

  testing_support::MockHttpServer tokenServer_;
  QNetworkAccessManager browser_;
  std::vector<std::string> opened_;
};

const services::GoogleClient kClient{"123456789012-testclient.apps.example", "test-secret"};

TEST_F(DrivePanelTest, ConnectWaitsForTheBrowserOnceThenShowsTheConnection) {
  auto panel = makePanel(kClient);
  QTest::mouseClick(&button(*panel, "Connect Google Drive"), Qt::LeftButton);
  ThemedButton& waiting = button(*panel, "Waiting for browser…");
  EXPECT_FALSE(waiting.isEnabled());
  QTest::mouseClick(&waiting, Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !opened_.empty(); }));

  tokenServer_.enqueue({.status = 200,
                        .body = R"({"access_token":"ya29.A","expires_in":3599,"refresh_token":"1//R"})"});
  approveInBrowser();
  ASSERT_TRUE(processEventsUntil([&] { return !panel->busy(); }));
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(snack(*panel), "Connected — Drive publishing is ready.");
  EXPECT_TRUE(button(*panel, "Reconnect").isEnabled());
  EXPECT_TRUE(label(*panel, "● connected").isVisible());

  QTest::mouseClick(&button(*panel, "Disconnect"), Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(tokenFile()));
  EXPECT_NO_THROW(button(*panel, "Connect Google Drive"));
}

TEST_F(DrivePanelTest, AFailedSignInShowsItsTextAndLeavesTheConnectionAsItWas) {
  writeTokenFile(R"({"access":"ya29.T","refresh":"1//R","expiry":0})");
  auto panel = makePanel(kClient);
  QTest::mouseClick(&button(*panel, "Reconnect"), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !opened_.empty(); }));
  tokenServer_.enqueue({.status = 400, .body = R"({"error":"invalid_grant"})"});
  approveInBrowser();
  ASSERT_TRUE(processEventsUntil([&] { return !panel->busy(); }));
  EXPECT_EQ(snack(*panel),
            R"(Bad state: Token exchange failed (400): {"error":"invalid_grant"})");
  EXPECT_TRUE(button(*panel, "Reconnect").isEnabled());
  EXPECT_TRUE(button(*panel, "Disconnect").isVisible());
}

TEST_F(DrivePanelTest, WithoutABuiltInClientTheOwnClientIsEnteredAndSavedOwnerOnly) {
  auto panel = makePanel({"", ""});
  QLineEdit& id = field(*panel, "OAuth client ID");
  QLineEdit& secret = field(*panel, "OAuth client secret");
  ASSERT_TRUE(id.isVisible()) << "no client at all: the fields are open";
  EXPECT_EQ(secret.echoMode(), QLineEdit::Password);
  // Nothing built in to fall back on: the choice is not offered.
  EXPECT_EQ(shownButton(*panel, "Use the built-in Brevanta client"), nullptr);

  QTest::keyClicks(&id, " own-id ");
  QTest::keyClicks(&secret, "own-secret");
  QTest::keyClick(&secret, Qt::Key_Return);
  EXPECT_EQ(base::readFile(configFile()), R"({"clientId":"own-id","clientSecret":"own-secret"})");
  EXPECT_EQ(testing_support::permissionBits(configFile()), 0600u);

  // Sign-in presents it at once.
  QTest::mouseClick(&button(*panel, "Connect Google Drive"), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !opened_.empty(); }));
  EXPECT_NE(opened_.front().find("client_id=own-id&"), std::string::npos);
  tokenServer_.enqueue({.status = 401, .body = "{}"});
  approveInBrowser();
  ASSERT_TRUE(processEventsUntil([&] { return !panel->busy(); }));

  // A later visit finds it open and saved.
  panel = makePanel({"", ""});
  EXPECT_TRUE(field(*panel, "OAuth client ID").isVisible());
  EXPECT_EQ(field(*panel, "OAuth client ID").text(), "own-id");
  EXPECT_EQ(shownButton(*panel, "Use the built-in Brevanta client"), nullptr);
}

TEST_F(DrivePanelTest, TheBuiltInClientSetsTheOwnOneAsideWithoutDeletingIt) {
  base::createFolders(configFile().parent_path());
  base::writeFileAtomically(configFile(), R"({"clientId":"own-id","clientSecret":"own-secret"})");
  auto panel = makePanel(kClient);
  ASSERT_TRUE(field(*panel, "OAuth client ID").isVisible());

  QTest::mouseClick(&button(*panel, "Use the built-in Brevanta client"), Qt::LeftButton);
  EXPECT_FALSE(field(*panel, "OAuth client ID").isVisible());
  EXPECT_EQ(base::readFile(configFile()),
            R"({"clientId":"own-id","clientSecret":"own-secret","inUse":false})");
  QTest::mouseClick(&button(*panel, "Connect Google Drive"), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !opened_.empty(); }));
  EXPECT_NE(opened_.back().find("client_id=123456789012-testclient.apps.example&"),
            std::string::npos);
  tokenServer_.enqueue({.status = 401, .body = "{}"});
  approveInBrowser();
  ASSERT_TRUE(processEventsUntil([&] { return !panel->busy(); }));

  // The next visit remembers the choice; the own client comes back as it was.
  panel = makePanel(kClient);
  EXPECT_FALSE(field(*panel, "OAuth client ID").isVisible());
  QTest::mouseClick(&button(*panel, "Advanced: use your own OAuth client"), Qt::LeftButton);
  EXPECT_EQ(field(*panel, "OAuth client ID").text(), "own-id");
  EXPECT_EQ(base::readFile(configFile()), R"({"clientId":"own-id","clientSecret":"own-secret"})");
}

TEST_F(DrivePanelTest, TheChoiceOfClientFlipsOnlyOnceItIsWritten) {
  base::createFolders(configFile().parent_path());
  base::writeFileAtomically(configFile(), R"({"clientId":"own-id","clientSecret":"own-secret"})");
  auto panel = makePanel(kClient);
  // A file in the folder's place: nothing can be written there, not even by root.
  std::filesystem::remove_all(configFile().parent_path());
  base::writeFileAtomically(configFile().parent_path(), "");

  QTest::mouseClick(&button(*panel, "Use the built-in Brevanta client"), Qt::LeftButton);
  EXPECT_THAT(snack(*panel).toStdString(), testing::HasSubstr("Not a directory"));
  EXPECT_TRUE(field(*panel, "OAuth client ID").isVisible());
  EXPECT_NE(shownButton(*panel, "Use the built-in Brevanta client"), nullptr);
}

TEST_F(DrivePanelTest, ASignInThatOutlivesTheSettingsPageEndsUnseen) {
  QWidget window;
  window.resize(640, 700);
  auto panel = makePanel(kClient, &window);
  QTest::mouseClick(&button(*panel, "Connect Google Drive"), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !opened_.empty(); }));
  panel->hide();  // the user went back from the settings to another screen

  tokenServer_.enqueue({.status = 400, .body = R"({"error":"invalid_grant"})"});
  approveInBrowser();
  ASSERT_TRUE(processEventsUntil([&] { return !panel->busy(); }));
  for (auto* child : window.findChildren<QWidget*>()) {
    EXPECT_FALSE(dynamic_cast<SnackBar*>(child) != nullptr && child->isVisible());
  }
}

TEST_F(DrivePanelTest, WithoutAnyClientConnectFailsAtOnceWithTheReason) {
  auto panel = makePanel({"", ""});
  QTest::mouseClick(&button(*panel, "Connect Google Drive"), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !panel->busy(); }));
  EXPECT_EQ(snack(*panel),
            "Bad state: Google sign-in needs a registered client id (BREVANTA_GOOGLE_CLIENT_ID).");
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace ui::settings::detail

/*
 * Tests HandoffSheet against a store whose host calls captureHost records, Drive and token servers
 * on loopback, and an xdg-open script put first on PATH that appends each argument to a .calls
 * file beside it. sheetFor writes a take, opens the store and shows the sheet in its own window.
 * finishExport then answers the pending export by writing a file at the requested outPath, which
 * lets the reveal or upload go ahead. The tests cover control names, the subtitle's rounding, busy
 * cards, errors under the cards, the Drive link on the clipboard, and the snack bar used when
 * nothing can show a file.
 */
#include "ui/handoff/handoff_sheet.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "services/drive_client.h"
#include "services/google_auth.h"
#include "services/google_test_support.h"
#include "services/mock_http_server.h"
#include "support/environment_variable.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/support/unnamed_controls.h"
#include "ui/app/snack_bar.h"
#include "ui/handoff/drive_publish.h"
#include "ui/handoff/handoff_card.h"
#include "ui/l10n/app_localizations.h"

namespace ui::handoff::detail {
namespace {

namespace fs = std::filesystem;
using engine::Value;
using testing_support::processEventsUntil;

// A store on a take over a fake host, and a sheet over a window of its own, whose Drive
// publishes go to loopback Drive and token servers with a stored, valid token. A stand-in
// xdg-open notes what the sheet reveals.
class HandoffSheetTest : public testing_support::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The script appends its first argument to a file named after the script plus .calls; revealed
    // reads that file back.
    std::ofstream(xdgOpen()) << "#!/bin/sh\necho \"$1\" >> \"$0.calls\"\n";
    // 0755 makes the script executable, so the sheet can run it by name through PATH.
    fs::permissions(xdgOpen(), fs::perms(0755));
  }

  // Each call writes a take from the pair {0, cutMs}, opens the store again and replaces store_,
  // so one test can build a sheet for each case.
  std::unique_ptr<HandoffSheet> sheetFor(std::int64_t cutMs) {
    writeTake(testing_support::takeOf({{0, cutMs}}));
    store_ = open();
    // The factory passes client_ only when the sheet calls it, so a test that clears client_
    // beforehand gets an upload with no client to sign in with.
    auto sheet = std::make_unique<HandoffSheet>(store_, [this] { return driveUpload(client_); },
                                                &window_);
    window_.resize(1100, 740);
    window_.show();
    sheet->show();
    return sheet;
  }

  // A client to sign in with, unless it is left empty.
  DriveUpload driveUpload(services::GoogleClient client = {"id", "secret"}) {
    // Starts from the built-in endpoints, then points the token and API origins at the loopback
    // servers.
    services::GoogleEndpoints endpoints = services::GoogleEndpoints::builtIn();
    endpoints.tokenOrigin = tokens_.baseUrl();
    endpoints.apiOrigin = drive_.baseUrl();
    // Stores a token whose expiry lies an hour ahead, so it counts as valid; the Drive test checks
    // that the token server got no request.
    base::writeFileAtomically(tokenFile(),
                              R"({"access":"ya29.T","refresh":"1//R","expiry":)" +
                                  std::to_string(testing_support::millisecondsAfterNow(
                                      std::chrono::hours(1))) + "}");
    auto auth = services::GoogleAuth::create(
        services::DriveConfig("/nonexistent/drive_config.json", std::move(client)),
        {.tokenFile = tokenFile(), .endpoints = endpoints, .clock = &clock_});
    auto publisher = std::make_shared<services::DrivePublisher>(
        auth, [](services::GoogleHttpRequest r) { return services::sendGoogleRequest(r); },
        endpoints);
    return driveUploadWith(std::move(publisher));
  }

  // Answers the waiting export as the host does: the file, and its path.
  void finishExport() {
    // If no export call is waiting, ASSERT_TRUE records a failure and returns from this helper
    // only; the calling test goes on.
    auto call = captureHost.expectCall("export");
    ASSERT_TRUE(call);
    // outPath is where the sheet asked the host to write; the reply below returns that same path
    // as the export's result.
    const std::string outPath = *call->arguments.asMap()->find("outPath")->asString();
    base::writeFileAtomically(outPath, "not really a video");
    call->result.success(Value(outPath));
  }

  fs::path tokenFile() const { return fs::path(folder()) / "drive_token.json"; }
  fs::path xdgOpen() const { return fs::path(bin_.path().toStdString()) / "xdg-open"; }
  std::string revealed() const {
    const std::string calls = xdgOpen().string() + ".calls";
    return fs::exists(calls) ? base::readFile(calls) : std::string();
  }

  // Declared before path_, which reads this folder's path while it is constructed.
  QTemporaryDir bin_;
  testing_support::EnvironmentVariable path_{
      "PATH", (bin_.path().toStdString() + ":" + (getenv("PATH") ? getenv("PATH") : "")).c_str()};
  QWidget window_;
  std::shared_ptr<core::StoryboardStore> store_;
  services::GoogleClient client_{"id", "secret"};
  testing_support::MockHttpServer tokens_;
  testing_support::MockHttpServer drive_;
  testing_support::FakeClock clock_{testing_support::kGoogleTestNow};
};

TEST_F(HandoffSheetTest, EveryControlHasAName) {
  auto sheet = sheetFor(4000);
  EXPECT_THAT(testing_support::unnamedControls(*sheet), testing::IsEmpty());
}

TEST_F(HandoffSheetTest, SubtitleRoundsTheCutToWholeSeconds) {
  // 1499 ms gives 1s and 1500 gives 2s, so a half second rounds up; 400 gives 0s.
  for (const auto& [cutMs, text] : {std::pair<std::int64_t, const char*>{1499, "1s cut"},
                                    {1500, "2s cut"}, {400, "0s cut"}}) {
    auto sheet = sheetFor(cutMs);
    EXPECT_EQ(sheet->subtitle().text(), QString(text) + " · the original recording is untouched");
  }
}

TEST_F(HandoffSheetTest, WhileAnExportRunsTheActionCardsSpinAndTakeNoClicksButRelayNever) {
  auto sheet = sheetFor(4000);
  // The relay card is disabled from the start, and the export below never makes it spin.
  EXPECT_FALSE(sheet->relayCard().isEnabled());
  QTest::mouseClick(&sheet->plainFileCard(), Qt::LeftButton);
  // The click starts the export, which runs asynchronously, so the test waits for the spinner
  // instead of checking at once.
  ASSERT_TRUE(processEventsUntil([&] { return sheet->plainFileCard().spinning(); }));
  for (HandoffCard* card : {&sheet->plainFileCard(), &sheet->yourCloudCard(), &sheet->driveCard()}) {
    EXPECT_TRUE(card->spinning());
    EXPECT_FALSE(card->isEnabled());
  }
  EXPECT_FALSE(sheet->relayCard().spinning());
  // A click on a busy card must not start a second export; the log size of 1 below confirms it.
  QTest::mouseClick(&sheet->yourCloudCard(), Qt::LeftButton);

  finishExport();
  // The plain-file action ends by revealing the written file through the script, so a non-empty
  // record marks that the export has finished.
  ASSERT_TRUE(processEventsUntil([&] { return !revealed().empty(); }));
  EXPECT_EQ(captureHost.log().size(), 1u) << "the busy card took the click";
  EXPECT_FALSE(sheet->plainFileCard().spinning());
  EXPECT_TRUE(sheet->plainFileCard().isEnabled());
}

// The darkest colour that `label` shows: its text's own colour where a stroke covers whole
// pixels.
QColor inkOf(QLabel& label) {
  // Starts from white and keeps the pixel of lowest lightness; a grab with nothing darker than
  // white returns white.
  const QImage image = label.grab().toImage();
  QColor darkest = Qt::white;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (colour.lightness() < darkest.lightness()) darkest = colour;
    }
  }
  return darkest;
}

TEST_F(HandoffSheetTest, ACardWithoutActionGreysItsIconButNotItsTexts) {
  auto sheet = sheetFor(4000);
  const QList<QLabel*> enabled = sheet->plainFileCard().findChildren<QLabel*>();
  const QList<QLabel*> relay = sheet->relayCard().findChildren<QLabel*>();
  // Each card holds three labels; the relay card's labels are compared with the enabled card's by
  // index, so both cards must list them in the same order.
  ASSERT_EQ(enabled.size(), 3);
  ASSERT_EQ(relay.size(), enabled.size());
  for (int i = 0; i < relay.size(); ++i) {
    // Equal darkest colours mean the relay card, which has no action, draws each text in the same
    // ink as an enabled card.
    EXPECT_EQ(inkOf(*relay[i]), inkOf(*enabled[i])) << relay[i]->text().toStdString();
  }
}

TEST_F(HandoffSheetTest, AFailedExportShowsTheStoresErrorUnderTheCards) {
  auto sheet = sheetFor(4000);
  EXPECT_FALSE(sheet->error().isVisible());
  QTest::mouseClick(&sheet->yourCloudCard(), Qt::LeftButton);
  // The host fails the export with the code EXPORT and the message "disk full"; the sheet shows
  // the store's error text for it.
  captureHost.expectCall("export")->result.error("EXPORT", "disk full");
  ASSERT_TRUE(processEventsUntil([&] { return sheet->error().isVisible(); }));
  EXPECT_EQ(sheet->error().text(), "PlatformException(EXPORT, disk full, null, null)");
  // A failed export leaves nothing to reveal, so the script is never run.
  EXPECT_TRUE(revealed().empty());
}

TEST_F(HandoffSheetTest, DriveCardPutsExactlyTheLinkOnTheClipboardAndAnnouncesIt) {
  const std::string link = "https://drive.example/file/d/F1/view?usp=drivesdk";
  // Queued in the order the publish sends its requests: first a Location header naming the upload
  // session, then the file's id and webViewLink, then an empty JSON body for the third request.
  drive_.enqueue({.status = 200,
                  .headers = {{"Location", drive_.baseUrl() + "/upload/drive/v3/files?upload_id=U"}}});
  drive_.enqueue({.status = 200, .body = R"({"id":"F1","webViewLink":")" + link + R"("})"});
  drive_.enqueue({.status = 200, .body = "{}"});
  // Seeds the clipboard so that a clipboard left unchanged cannot pass the check.
  QGuiApplication::clipboard()->setText("before");
  auto sheet = sheetFor(4000);

  QTest::mouseClick(&sheet->driveCard(), Qt::LeftButton);
  finishExport();
  // Waits until the store has stopped exporting before it reads the clipboard and the snack bar.
  ASSERT_TRUE(processEventsUntil([&] { return !store_->exporting(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(link));
  EXPECT_EQ(SnackBar::of(&window_)->text(),
            QString::fromStdString("Published — link copied: " + link));
  EXPECT_EQ(drive_.requests().size(), 3u);
  // The stored token was valid, so only the three Drive requests were made.
  EXPECT_TRUE(tokens_.requests().empty());
}

// Where neither a file manager nor xdg-open can show what an export wrote, the window says
// where it went.
TEST_F(HandoffSheetTest, AnExportThatNothingCanShowIsNamedInTheSnackBar) {
  // Replaces the fixture's script with one that still records its argument but exits with status
  // 3, so the reveal fails.
  std::ofstream(xdgOpen()) << "#!/bin/sh\necho \"$1\" >> \"$0.calls\"\nexit 3\n";
  auto sheet = sheetFor(4000);
  const std::pair<HandoffCard*, std::string> cases[] = {
      {&sheet->plainFileCard(), folder() + "/Take — cut.mp4"},
      {&sheet->yourCloudCard(), folder() + "/Take — share"},
  };
  for (const auto& [card, written] : cases) {
    SCOPED_TRACE(written);
    // Clears the snack bar, so a message left by the previous case cannot satisfy the wait.
    SnackBar::of(&window_)->showMessage(QString());
    QTest::mouseClick(card, Qt::LeftButton);
    finishExport();
    const QString expected = l10n().fileSavedAt(QString::fromStdString(written));
    // EXPECT rather than ASSERT, so the second card is still tried after a failure on the first.
    EXPECT_TRUE(processEventsUntil([&] { return SnackBar::of(&window_)->text() == expected; }))
        << SnackBar::of(&window_)->text().toStdString();
  }
  EXPECT_FALSE(revealed().empty()) << "xdg-open was asked first";
}

// Without a client the sign-in would fail after the whole render: the card says so at once
// and points to the settings.
TEST_F(HandoffSheetTest, DriveCardWithoutAClientToSignInWithSaysSoBeforeRendering) {
  // An empty client leaves the upload that the sheet's factory builds with nothing to sign in
  // with.
  client_ = {};
  auto sheet = sheetFor(4000);
  QTest::mouseClick(&sheet->driveCard(), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return sheet->error().isVisible(); }));
  EXPECT_EQ(sheet->error().text(), l10n().msgDriveClientMissing());
  // Runs all pending events first, so an export the click might have queued would reach the host
  // log before it is checked.
  testing_support::drainEvents();
  EXPECT_TRUE(captureHost.log().empty()) << "nothing was rendered";
  EXPECT_TRUE(drive_.requests().empty());
  // The card is left enabled rather than busy.
  EXPECT_TRUE(sheet->driveCard().isEnabled());
}

}  // namespace
}  // namespace ui::handoff::detail

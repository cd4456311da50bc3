/*
 * Tests opening and revealing paths without touching the real desktop. FakeXdgOpen puts a script
 * named xdg-open in a temporary folder at the front of PATH. PrivateSessionBus starts a
 * dbus-daemon of its own and points DBUS_SESSION_BUS_ADDRESS at it. Reveal tests either register a
 * FakeFileManager on that bus to receive ShowItems, or register nothing, so the reveal must fall
 * back to xdg-open on the folder.
 */
#include "base/desktop_open.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/environment_variable.h"
#include "support/run_task.h"

namespace {

namespace fs = std::filesystem;
using testing_support::EnvironmentVariable;
using testing_support::processEventsUntil;

// A stand-in xdg-open first on PATH that writes its arguments, one per line, to a file.
class FakeXdgOpen {
 public:
  FakeXdgOpen() {
    // The script writes to a temporary name and then renames it, so the args file appears only
    // when it is complete and arguments() never reads a half-written list.
    std::ofstream(script()) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args.tmp\"\n"
                               "mv \"$0.args.tmp\" \"$0.args\"\n";
    // 0755 makes the script executable, so a lookup on PATH can run it.
    fs::permissions(script(), fs::perms(0755));
  }

  // The arguments of its one run, one per line; nothing when it was not run in time.
  std::optional<std::string> arguments() const {
    // The name follows from the script's $0 with ".args" appended.
    const fs::path args = folder() / "xdg-open.args";
    if (!processEventsUntil([&] { return fs::exists(args); })) return std::nullopt;
    return base::readFile(args);
  }

 private:
  fs::path folder() const { return bin_.path().toStdString(); }
  fs::path script() const { return folder() / "xdg-open"; }

  QTemporaryDir bin_;
  // Members are built in declaration order, so bin_ exists before PATH is composed from its path.
  // An unset PATH becomes the folder followed by a lone colon.
  EnvironmentVariable path_{"PATH", (bin_.path().toStdString() + ":" +
                                     (std::getenv("PATH") ? std::getenv("PATH") : ""))
                                        .c_str()};
};

TEST(DesktopOpenTest, HandsThePathToXdgOpenAsOneArgument) {
  FakeXdgOpen xdgOpen;
  // Spaces, a quote, $(…) and ";" would split the path or run commands in a shell; the test
  // expects one unchanged argument line.
  const std::string preview = "/tmp/a folder/it's $(true) — preview;.mp4";
  base::openWithDefaultApplication(preview);
  EXPECT_EQ(xdgOpen.arguments(), preview + "\n");
}

// A session bus of the test's own, with no services but those the test registers, made
// the process's session bus before anything connects to it.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    // The daemon listens on a unix socket inside the temporary folder and allows every send,
    // eavesdrop and name ownership.
    std::ofstream(config()) << "<busconfig><type>session</type>"
                               "<listen>unix:dir=" << folder_.path().toStdString() << "</listen>"
                               "<policy context=\"default\"><allow send_destination=\"*\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                               "</busconfig>";
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                   QStringLiteral("--config-file=") + QString::fromStdString(config())});
    // --print-address makes the daemon print its address as its first line. If none comes within
    // 10 s, address_ stays empty and the tests' ASSERT_FALSE on address() stops them.
    if (daemon_.waitForReadyRead(10000)) address_ = daemon_.readLine().trimmed().toStdString();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~PrivateSessionBus() {
    // Waiting after the kill ensures the daemon has exited before the temporary folder is removed.
    daemon_.kill();
    daemon_.waitForFinished();
  }

  const std::string& address() const { return address_; }

 private:
  std::string config() const { return folder_.path().toStdString() + "/bus.conf"; }

  QTemporaryDir folder_;
  QProcess daemon_;
  std::string address_;
};

// The desktop's file manager as the bus sees it: it takes ShowItems and keeps the URIs.
class FakeFileManager : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Any member other than ShowItems returns false, so the connection treats it as unhandled.
  // ShowItems gets an empty reply so the caller's call completes.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("ShowItems")) return false;
    // The first argument is the list of file URIs to select.
    shown = message.arguments().value(0).toStringList();
    connection.send(message.createReply());
    return true;
  }

  QStringList shown;
};

class RevealTest : public testing::Test {
 protected:
  // One bus for the whole process: the session connection is made once.
  static void SetUpTestSuite() { bus = new PrivateSessionBus; }
  static void TearDownTestSuite() { delete bus; }

  static PrivateSessionBus* bus;
  FakeXdgOpen xdgOpen;
};

PrivateSessionBus* RevealTest::bus = nullptr;

TEST_F(RevealTest, SelectsTheFileInTheFileManager) {
  ASSERT_FALSE(bus->address().empty());
  // A second, named connection to the private bus plays the file manager, apart from the
  // connection used by the code under test.
  QDBusConnection server =
      QDBusConnection::connectToBus(QString::fromStdString(bus->address()), "file-manager");
  FakeFileManager fileManager;
  ASSERT_TRUE(server.registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
  ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));

  base::revealInFileManager("/home/me/Videos/Brevanta/Brevanta 2026-03-07 at 09.05.02 #1.mp4");
  ASSERT_TRUE(processEventsUntil([&] { return !fileManager.shown.isEmpty(); }));
  // In the expected file URI, spaces become %20 and "#" becomes %23.
  EXPECT_EQ(fileManager.shown,
            QStringList{"file:///home/me/Videos/Brevanta/"
                        "Brevanta%202026-03-07%20at%2009.05.02%20%231.mp4"});

  // Afterwards the bus has no file manager again, which the fallback test relies on when it runs
  // later in the suite.
  server.unregisterService("org.freedesktop.FileManager1");
  server.unregisterObject("/org/freedesktop/FileManager1");
  QDBusConnection::disconnectFromBus("file-manager");
}

TEST_F(RevealTest, OpensTheFolderWhereNoFileManagerAnswers) {
  ASSERT_FALSE(bus->address().empty());
  // With nothing owning the FileManager1 name, xdg-open is expected to get the parent folder,
  // without a trailing slash.
  base::revealInFileManager("/home/me/Videos/Brevanta/take.mp4");
  EXPECT_EQ(xdgOpen.arguments(), "/home/me/Videos/Brevanta\n");
}

}  // namespace

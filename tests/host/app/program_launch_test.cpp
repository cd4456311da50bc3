// The program itself: a second launch hands over to the running instance and ends.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/run_task.h"

namespace {

// The program and the application library, built beside the test executables.
QString programPath() {
  const QDir bin(QCoreApplication::applicationDirPath());
  // Returns an empty string when the application library or the executable is missing, and the
  // test then skips.
  if (!QFileInfo::exists(bin.filePath(QStringLiteral("libApp.so")))) return {};
  const QString program = bin.filePath(QStringLiteral("brevanta"));
  return QFileInfo(program).isExecutable() ? program : QString();
}

TEST(ProgramLaunch, ASecondLaunchHandsOverToTheRunningInstanceAndEnds) {
  const QString program = programPath();
  if (program.isEmpty()) GTEST_SKIP() << "brevanta and libApp.so are not built";
  QTemporaryDir runtime;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // A private runtime directory keeps this test's lock and socket apart from any real instance the
  // user is running.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  // Without an X display, the child processes use Qt's offscreen platform.
  if (!environment.contains(QStringLiteral("DISPLAY"))) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  QProcess first;
  first.setProcessEnvironment(environment);
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted());
  const QString server = QDir(runtime.path()).filePath(QStringLiteral("brevanta.instance"));
  // The second launch starts only after the first has created its socket file, so there is an
  // instance to hand over to.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return QFileInfo::exists(server); }));

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(program, {});
  // A second launch that stayed open would fail this 20 s wait.
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // The handover must not end the first instance.
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  first.waitForFinished(10000);
}

}  // namespace

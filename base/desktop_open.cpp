#include "base/desktop_open.h"

#include <filesystem>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include "base/async.h"
#include "base/log.h"

namespace base {

void openWithDefaultApplication(const std::string& target) {
  // The target stays out of the log: a sign-in URL carries the request's state.
  if (!QProcess::startDetached(QStringLiteral("xdg-open"),
                               QStringList{QString::fromStdString(target)})) {
    debugLog("xdg-open could not be started");
  }
}

void revealInFileManager(const std::string& path) {
  spawn(revealInFileManagerAndWait(path), "reveal in the file manager");
}

QCoro::Task<bool> revealInFileManagerAndWait(std::string path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URIs to select, and the startup notification id (none).
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)}
         << QString();
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (!watcher.isError()) co_return true;
  }
  // No file manager on the bus (or one that refused): the folder at least shows where the
  // file is.
  co_return co_await openWithDefaultApplicationAndWait(
      std::filesystem::path(path).parent_path().string());
}

QCoro::Task<bool> openWithDefaultApplicationAndWait(std::string target) {
  QProcess process;
  process.setProgram(QStringLiteral("xdg-open"));
  process.setArguments({QString::fromStdString(target)});
  // Nothing is read from it, so nothing may fill a pipe and hold it up.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (!co_await qCoro(process).start()) {
    debugLog("xdg-open could not be started");
    co_return false;
  }
  // Some desktops' xdg-open waits while the application starts; no time limit cuts it off.
  co_await qCoro(process).waitForFinished(std::chrono::milliseconds(-1));
  co_return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace base

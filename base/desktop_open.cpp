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
  const auto openFolder = [folder = std::filesystem::path(path).parent_path().string()] {
    openWithDefaultApplication(folder);
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    openFolder();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The URIs to select, and the startup notification id (none).
  call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)}
       << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [openFolder](QDBusPendingCallWatcher* finished) {
                     // No file manager on the bus (or one that refused): the folder at
                     // least shows where the file is.
                     if (finished->isError()) openFolder();
                     finished->deleteLater();
                   });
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

/*
 * Starts xdg-open detached on one path, passed as a single argument, and only logs when the
 * process cannot start.
 */
#include "core/desktop_open.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "base/log.h"

namespace core {

void openWithDefaultApplication(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{file})) {
    base::debugLog("xdg-open could not be started for " + path);
  }
}

}  // namespace core

#include "base/desktop_open.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "base/log.h"

namespace base {

void openWithDefaultApplication(const std::string& target) {
  // The target stays out of the log: a sign-in URL carries the request's state.
  if (!QProcess::startDetached(QStringLiteral("xdg-open"),
                               QStringList{QString::fromStdString(target)})) {
    debugLog("xdg-open could not be started");
  }
}

}  // namespace base

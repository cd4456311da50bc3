#include "base/log.h"

#include <QDebug>
#include <QString>

namespace base {

namespace {

QString textOf(std::string_view line) {
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

// Both go through Qt's message handler, so a test or the host can redirect them.
void debugLog(std::string_view line) { qDebug().noquote() << textOf(line); }

void warningLog(std::string_view line) { qWarning().noquote() << textOf(line); }

}  // namespace base

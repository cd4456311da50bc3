#include "base/log.h"

#include <QDebug>
#include <QString>

namespace base {

void debugLog(std::string_view line) {
  // Through Qt's message handler, so a test or the host can redirect it.
  qDebug().noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace base

#include "ui/editor/time_format.h"

namespace ui::editor {

QString tc(std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds / 1000;
  const std::int64_t minutes = seconds / 60;
  // The seconds' field is never negative, even before zero.
  const std::int64_t rest = ((seconds % 60) + 60) % 60;
  return QStringLiteral("%1:%2")
      .arg(QString::number(minutes).rightJustified(2, QLatin1Char('0')))
      .arg(rest, 2, 10, QLatin1Char('0'));
}

}  // namespace ui::editor

/*
 * Turns recorder values into display strings without touching any widget.
 */
#include "ui/palette/palette_texts.h"

#include "core/channels/capture_channel.h"

namespace ui::palette::detail {

QString fmt(std::chrono::milliseconds elapsed) {
  // Truncates to whole seconds: 59999 ms gives 59 s, which shows as "00:59".
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  return QStringLiteral("%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString abbreviateHome(const QString& folder, const std::optional<QString>& home) {
  // An empty home would match at index 0 of every folder, so it is treated like no home.
  if (!home || home->isEmpty()) return folder;
  QString abbreviated = folder;
  // `indexOf` finds the first match at any position in the folder, not only at its start.
  const qsizetype at = abbreviated.indexOf(*home);
  if (at >= 0) abbreviated.replace(at, home->size(), QStringLiteral("~"));
  return abbreviated;
}

QString sourceLabel(const core::CaptureSource& source) {
  return source.label.empty() ? QStringLiteral("—") : QString::fromStdString(source.label);
}

}  // namespace ui::palette::detail

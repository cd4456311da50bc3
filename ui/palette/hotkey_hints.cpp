/*
 * Paints the global-key hints as centred lines of text, wrapping whole hints onto new lines when
 * the width runs out. lines() holds the wrapping rule: heightForWidth counts its lines and
 * paintEvent draws them. The size hints give the one-line width and the width of the widest single
 * hint, so a layout knows both the preferred width and the smallest width.
 */
#include "ui/palette/hotkey_hints.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/global_keys.h"
#include "ui/l10n/app_localizations.h"

namespace ui::palette::detail {
namespace {

constexpr qreal kSpacing = 14;
constexpr qreal kTextSize = 11;

}  // namespace

HotkeyHints::HotkeyHints(QWidget* parent) : QWidget(parent) {
  const AppLocalizations& texts = l10n();
  const auto hint = [](const char* keys, const QString& text) {
    // Each hint is its key combination, a space, then the localized action.
    return QString::fromUtf8(keys) + QLatin1Char(' ') + text;
  };
  hints_ = {hint(kRecordStopKeys, texts.hotkeyHintRecord()),
            hint(kPauseResumeKeys, texts.hotkeyHintPause()),
            hint(kScrapLastKeys, texts.hotkeyHintScrap())};
  // The widget has no children, so the hints are read out together as one accessible name.
  setAccessibleName(hints_.join(QStringLiteral(", ")));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets a layout give the widget more lines as it narrows it.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QFont HotkeyHints::font() const {
  const BrevantaTheme& theme = currentTheme();
  TextStyle style = theme.textStyle(theme.typeScale.bodySmall);
  style.size = kTextSize;
  return style.font();
}

std::vector<QStringList> HotkeyHints::lines(int width) const {
  const QFontMetricsF metrics(font());
  std::vector<QStringList> result;
  qreal used = 0;
  for (const QString& hint : hints_) {
    const qreal advance = metrics.horizontalAdvance(hint);
    // A hint joins the current line if it fits with its 14-point gap; otherwise it starts a new
    // line. The first hint always starts a line even if it is wider than width, so a hint is never
    // split. For example, with hints 100, 90 and 80 wide at width 220: 100 + 14 + 90 = 204 fits,
    // then 204 + 14 + 80 = 298 does not, giving two lines.
    if (result.empty() || used + kSpacing + advance > width) {
      result.push_back({hint});
      used = advance;
    } else {
      result.back() << hint;
      used += kSpacing + advance;
    }
  }
  return result;
}

int HotkeyHints::heightForWidth(int width) const {
  // Each line is one font height with no extra gap between lines, matching how paintEvent steps
  // down.
  return static_cast<int>(std::ceil(lines(width).size() * QFontMetricsF(font()).height()));
}

QSize HotkeyHints::sizeHint() const {
  const QFontMetricsF metrics(font());
  // All hints on one line, with a gap between each pair.
  qreal width = kSpacing * (hints_.size() - 1);
  for (const QString& hint : hints_) width += metrics.horizontalAdvance(hint);
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height()))};
}

QSize HotkeyHints::minimumSizeHint() const {
  const QFontMetricsF metrics(font());
  qreal widest = 0;
  for (const QString& hint : hints_) widest = std::max(widest, metrics.horizontalAdvance(hint));
  return {static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(metrics.height()))};
}

void HotkeyHints::paintEvent(QPaintEvent*) {
  const QFont hintFont = font();
  const QFontMetricsF metrics(hintFont);
  QPainter painter(this);
  painter.setFont(hintFont);
  painter.setPen(currentTheme().scheme.outline);
  qreal y = 0;
  for (const QStringList& line : lines(width())) {
    qreal lineWidth = kSpacing * (line.size() - 1);
    for (const QString& hint : line) lineWidth += metrics.horizontalAdvance(hint);
    // Each line is centred on its own width.
    qreal x = (width() - lineWidth) / 2;
    for (const QString& hint : line) {
      const qreal advance = metrics.horizontalAdvance(hint);
      painter.drawText(QPointF(x, y + metrics.ascent()), hint);
      x += advance + kSpacing;
    }
    y += metrics.height();
  }
}

void HotkeyHints::changeEvent(QEvent* event) {
  // These events are taken as the cue that the theme's text may have changed, so the layout is
  // asked to query the size hints again.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

}  // namespace ui::palette::detail

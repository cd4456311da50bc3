/*
 * Helps theme tests find widgets still painted in the previous theme. The previous theme's stale
 * colours are those that appear only in it and not in the other brightness. Each widget under the
 * root is then checked: a label by its WindowText palette colour, any widget by the rgba() values
 * in its style sheet. Colours are compared on RGB alone. ThemeScope installs a theme for a scope
 * and restores the light one when it ends.
 */
#include "tests/ui/kit/theme_leftovers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>

#include "ui/kit/appearance.h"
#include "ui/kit/theme.h"

namespace testing_support {
namespace {

using ui::Brightness;

QSet<QRgb> coloursOf(const ui::BrevantaTheme& theme) {
  const ui::ColorScheme& s = theme.scheme;
  const ui::EditorPalette& e = theme.editor;
  QSet<QRgb> colours;
  for (const QColor& colour :
       {s.primary, s.onPrimary, s.primaryContainer, s.onPrimaryContainer, s.secondaryContainer,
        s.onSecondaryContainer, s.error, s.onError, s.surface, s.onSurface, s.onSurfaceVariant,
        s.surfaceContainerHighest, s.inverseSurface, s.onInverseSurface, s.outline,
        s.outlineVariant, theme.line, theme.muted, e.paper, e.surface, e.panel, e.ink, e.inkSoft,
        e.inkFaint, e.rule, e.accent, e.accentDeep, e.ok, e.thumbBlank, e.filmEdge, e.tabFill,
        e.wave, e.tick}) {
    // Masking drops alpha, so a colour counts as the same whatever opacity it carries.
    colours << (colour.rgb() & RGB_MASK);
  }
  return colours;
}

// The colours of the theme of `brightness` that the other theme does not have.
QSet<QRgb> onlyIn(Brightness brightness) {
  const Brightness other = brightness == Brightness::light ? Brightness::dark : Brightness::light;
  // A colour the two themes share is never stale, so a widget using it is not reported even if it
  // never restyled.
  return coloursOf(ui::brevantaTheme(brightness)) - coloursOf(ui::brevantaTheme(other));
}

std::string describe(const QWidget& widget, const QString& what) {
  return std::string(widget.metaObject()->className()) + " " + what.toStdString();
}

}  // namespace

ThemeScope::ThemeScope(Brightness brightness) { ui::installTheme(ui::brevantaTheme(brightness)); }

ThemeScope::~ThemeScope() { ui::installTheme(ui::brevantaTheme(Brightness::light)); }

std::vector<std::string> themeLeftovers(const QWidget& root, Brightness before) {
  const QSet<QRgb> stale = onlyIn(before);
  // Captures only the first three numbers of an "rgba(r, g, b" written with a comma and one space
  // between them. Alpha, hex colours and rgb() are not read.
  static const QRegularExpression kRgba(QStringLiteral(R"(rgba\((\d+), (\d+), (\d+))"));
  std::vector<std::string> leftovers;
  // findChildren searches recursively by default, so nested widgets are checked too; `root` itself
  // is not.
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      const QColor text = label->palette().color(QPalette::WindowText);
      if (stale.contains(text.rgb() & RGB_MASK)) {
        leftovers.push_back(describe(*label, '"' + label->text() + "\" in " + text.name()));
      }
    }
    for (const auto& match : kRgba.globalMatch(widget->styleSheet())) {
      const QRgb colour = qRgb(match.captured(1).toInt(), match.captured(2).toInt(),
                               match.captured(3).toInt());
      if (stale.contains(colour & RGB_MASK)) {
        // The match stops before the alpha value, so ")" is appended only to make the report
        // readable.
        leftovers.push_back(describe(*widget, "style sheet " + match.captured(0) + ")"));
      }
    }
  }
  return leftovers;
}

}  // namespace testing_support

#include "ui/kit/tokens.h"

#include <algorithm>

#include <QFontDatabase>

namespace ui {
namespace {

// Pixels per step of visual density.
constexpr qreal kDensityStep = 4;

// The Material 3 tonal-spot scheme of the seed colour 0xFFC13A2A (contrast 0), computed once
// with the Material colour utilities; only the surface is the brand's own.
ColorScheme lightScheme() {
  return {
      .primary = QColor::fromRgba(0xFF904B40),
      .onPrimary = QColor::fromRgba(0xFFFFFFFF),
      .primaryContainer = QColor::fromRgba(0xFFFFDAD4),
      .onPrimaryContainer = QColor::fromRgba(0xFF73342A),
      .secondaryContainer = QColor::fromRgba(0xFFFFDAD4),
      .onSecondaryContainer = QColor::fromRgba(0xFF5D3F3A),
      .error = QColor::fromRgba(0xFFBA1A1A),
      .onError = QColor::fromRgba(0xFFFFFFFF),
      .surface = QColor::fromRgba(0xFFF7F6F3),
      .onSurface = QColor::fromRgba(0xFF231918),
      .onSurfaceVariant = QColor::fromRgba(0xFF534341),
      .surfaceContainerHighest = QColor::fromRgba(0xFFF1DFDC),
      .inverseSurface = QColor::fromRgba(0xFF392E2C),
      .onInverseSurface = QColor::fromRgba(0xFFFFEDEA),
      .outline = QColor::fromRgba(0xFF857370),
      .outlineVariant = QColor::fromRgba(0xFFD8C2BE),
  };
}

ColorScheme darkScheme() {
  return {
      .primary = QColor::fromRgba(0xFFFFB4A8),
      .onPrimary = QColor::fromRgba(0xFF561E16),
      .primaryContainer = QColor::fromRgba(0xFF73342A),
      .onPrimaryContainer = QColor::fromRgba(0xFFFFDAD4),
      .secondaryContainer = QColor::fromRgba(0xFF5D3F3A),
      .onSecondaryContainer = QColor::fromRgba(0xFFFFDAD4),
      .error = QColor::fromRgba(0xFFFFB4AB),
      .onError = QColor::fromRgba(0xFF690005),
      .surface = QColor::fromRgba(0xFF15181B),
      .onSurface = QColor::fromRgba(0xFFF1DFDC),
      .onSurfaceVariant = QColor::fromRgba(0xFFD8C2BE),
      .surfaceContainerHighest = QColor::fromRgba(0xFF3D3230),
      .inverseSurface = QColor::fromRgba(0xFFF1DFDC),
      .onInverseSurface = QColor::fromRgba(0xFF392E2C),
      .outline = QColor::fromRgba(0xFFA08C89),
      .outlineVariant = QColor::fromRgba(0xFF534341),
  };
}

}  // namespace

QStringList brandFontFamilies() {
  // The type scale's sizes fit a face of Inter's proportions, with true medium and
  // semi-bold weights; the platform's general face here (DejaVu Sans) is wider and has
  // neither, so it comes second, for what Inter lacks, before the brand's fallbacks.
  // Fontconfig adds Noto CJK for Japanese, Korean and Chinese glyphs.
  return {QStringLiteral("Inter"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
          QStringLiteral("Helvetica Neue"), QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
          QStringLiteral("DejaVu Sans")};
}

namespace {

ZunTheme base(Brightness brightness) {
  return {
      .brightness = brightness,
      .scheme = brightness == Brightness::light ? lightScheme() : darkScheme(),
      .density = {0, 0},
      .typeScale = {},
      .fontFamilies = brandFontFamilies(),
  };
}

}  // namespace

ZunTheme ZunTheme::light() { return base(Brightness::light); }

ZunTheme ZunTheme::dark() { return base(Brightness::dark); }

QSizeF VisualDensity::buttonSize(QSizeF content, QMarginsF padding, QSizeF minimum) const {
  const qreal sides = std::max<qreal>(0, horizontal * kDensityStep);
  const qreal ends = vertical * kDensityStep;
  const qreal width = content.width() + 2 * sides + padding.left() + padding.right();
  const qreal height = content.height() + std::max<qreal>(0, padding.top() + ends) +
                       std::max<qreal>(0, padding.bottom() + ends);
  return {std::max({width, minimum.width() + horizontal * kDensityStep, qreal(0)}),
          std::max({height, minimum.height() + vertical * kDensityStep, qreal(0)})};
}

QMarginsF VisualDensity::fieldPadding(QMarginsF padding) const {
  // Half of a button's adjustment above the text, half below it.
  const qreal ends = vertical * kDensityStep / 2;
  return {padding.left(), std::max<qreal>(0, padding.top() + ends), padding.right(),
          std::max<qreal>(0, padding.bottom() + ends)};
}

QFont fontOf(const QStringList& families, qreal size, int weight, qreal letterSpacing) {
  QFont font;
  font.setFamilies(families);
  // Qt sizes fonts in points at the screen's logical DPI, which is 96 for device-independent
  // pixels. Its font engine draws at whole device pixels: on a screen of scale 1 a size such
  // as 12.5 is drawn at 13, on one of scale 2 exactly.
  font.setPointSizeF(size * 72.0 / 96.0);
  font.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}

}  // namespace ui

/*
 * Defines the editor's light and dark colour sets as constants built on their first call, and text
 * styles that take their default colour from a palette. Font family lists are given in fallback
 * order.
 */
#include "ui/kit/editor_palette.h"

#include "ui/kit/tokens.h"

namespace ui {
namespace {

// fromRgba reads the value as 0xAARRGGBB, so the leading FF of each constant below means full
// opacity.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// The named families first; then the Debian fonts that stand in for them.
QStringList monoFamilies() {
  return {QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
}

QStringList serifFamilies() {
  // P052 is URW's Palatino.
  return {
      QStringLiteral("Iowan Old Style"), QStringLiteral("Palatino"),     QStringLiteral("P052"),
      QStringLiteral("Georgia"),         QStringLiteral("DejaVu Serif"), QStringLiteral("serif")};
}

}  // namespace

const EditorPalette& EditorPalette::light() {
  // Designated initialisers must follow the order in which the fields are declared, or the code
  // does not compile.
  static const EditorPalette palette{
      .paper = argb(0xFFF7F6F3),
      .surface = argb(0xFFFEFDFB),
      .panel = argb(0xFFF1EFEA),
      .ink = argb(0xFF211F1B),
      .inkSoft = argb(0xFF6F6A60),
      .inkFaint = argb(0xFFB3AFA4),
      .rule = argb(0xFFE3DFD7),
      .accent = argb(0xFFC13A2A),
      .accentDeep = argb(0xFFA02D1F),
      .ok = argb(0xFF2A6B45),
      .thumbBlank = argb(0xFFE7E3DA),
      .filmEdge = argb(0xFFD6D0C3),
      .tabFill = argb(0xFFEFECE4),
      .wave = argb(0xFF8C9AA3),
      .tick = argb(0xFFDCD7CC),
  };
  return palette;
}

const EditorPalette& EditorPalette::dark() {
  // Here thumbBlank and filmEdge share one colour.
  static const EditorPalette palette{
      .paper = argb(0xFF15181B),
      .surface = argb(0xFF1D2227),
      .panel = argb(0xFF171B1F),
      .ink = argb(0xFFEAE8E2),
      .inkSoft = argb(0xFF9A968D),
      .inkFaint = argb(0xFF6F6B62),
      .rule = argb(0xFF2B2F34),
      .accent = argb(0xFFE25848),
      .accentDeep = argb(0xFFC94434),
      .ok = argb(0xFF5FBF87),
      .thumbBlank = argb(0xFF332E27),
      .filmEdge = argb(0xFF332E27),
      .tabFill = argb(0xFF2B2621),
      .wave = argb(0xFF7E7A62),
      .tick = argb(0xFF3F3830),
  };
  return palette;
}

TextStyle EditorPalette::eyebrow() const {
  // Uses the brand families, not the mono or serif lists, with a fixed size and the palette's
  // inkSoft.
  return {.families = brandFontFamilies(),
          .size = 9.5,
          .weight = 600,
          .color = inkSoft,
          .letterSpacing = 1.33};
}

TextStyle EditorPalette::mono(qreal size, std::optional<QColor> color,
                              std::optional<qreal> letterSpacing, std::optional<int> weight) const {
  // Each optional argument falls back to a default: mono(12) gives weight 400, ink and letter
  // spacing 0. Tabular figures are always on.
  return {.families = monoFamilies(),
          .size = size,
          .weight = weight.value_or(400),
          .color = color.value_or(ink),
          .letterSpacing = letterSpacing.value_or(0),
          .tabularFigures = true};
}

TextStyle EditorPalette::serif(qreal size, std::optional<QColor> color, std::optional<qreal> height,
                               std::optional<QFont::Style> fontStyle,
                               std::optional<int> weight) const {
  // height and fontStyle pass through as optionals and stay unset when not given. Unlike mono, no
  // letter spacing or tabular figures are set.
  return {.families = serifFamilies(),
          .size = size,
          .weight = weight.value_or(400),
          .color = color.value_or(ink),
          .height = height,
          .fontStyle = fontStyle};
}

}  // namespace ui

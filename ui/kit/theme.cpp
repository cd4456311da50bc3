/*
 * Builds the light or dark application theme from the token set for that brightness. The primary
 * colours are replaced, and a line colour and a muted colour are derived that most control styles
 * copy. Because the styles take copies, their colours come from the values set before them. The
 * file also holds the button-size and opacity helpers.
 */
#include "ui/kit/theme.h"

namespace ui {

QSizeF ButtonStyle::size(QSizeF content) const {
  // The style's minimum width and height go to its density together with the padding.
  return density.buttonSize(content, padding, {minimumWidth, minimumHeight});
}

QColor withOpacity(QColor colour, qreal opacity) {
  // The existing alpha is scaled, not replaced: alpha 0.5 at opacity 0.7 becomes 0.35.
  colour.setAlphaF(colour.alphaF() * opacity);
  return colour;
}

TextStyle BrevantaTheme::textStyle(const TypeScale::Style& step) const {
  // Size and weight come from the step, the families from the theme and the colour is on-surface,
  // with the step's letter spacing added.
  TextStyle style = textStyle(step.size, step.weight, scheme.onSurface);
  style.letterSpacing = step.letterSpacing;
  return style;
}

TextStyle BrevantaTheme::textStyle(qreal size, int weight, QColor color) const {
  return {.families = fontFamilies, .size = size, .weight = weight, .color = color};
}

BrevantaTheme brevantaTheme(Brightness brightness) {
  const bool light = brightness == Brightness::light;
  const ZunTheme tokens = light ? ZunTheme::light() : ZunTheme::dark();

  BrevantaTheme theme{
      .brightness = brightness,
      .scheme = tokens.scheme,
      .density = {-2, -2},
      .typeScale = tokens.typeScale,
      .fontFamilies = tokens.fontFamilies,
      .editor = light ? EditorPalette::light() : EditorPalette::dark(),
  };
  // The scheme is changed before line, muted and the control styles read it, since they keep
  // copies of its colours.
  ColorScheme& scheme = theme.scheme;
  // A different primary for each brightness; the on-primary is the same in both.
  scheme.primary = QColor::fromRgba(light ? 0xFFC13A2A : 0xFFE25848);
  scheme.onPrimary = QColor::fromRgba(0xFFFFFFFF);

  // Line and muted are set before the styles below, which copy them.
  theme.line = withOpacity(scheme.outlineVariant, 0.7);
  theme.muted = scheme.onSurfaceVariant;
  theme.scaffoldBackground = scheme.surface;

  theme.appBar = {.background = scheme.surface,
                  .bottomLine = theme.line,
                  .iconColor = theme.muted,
                  .title = theme.textStyle(15, 600, scheme.onSurface)};
  theme.divider = {.color = theme.line};
  theme.switchStyle = {.thumb = Qt::white,
                       .trackSelected = scheme.primary,
                       .trackUnselected = withOpacity(scheme.outlineVariant, 0.5),
                       .trackOutline = Qt::transparent};
  theme.segmentedButton = {.selectedBackground = scheme.primary,
                           .selectedForeground = scheme.onPrimary,
                           .foreground = theme.muted,
                           .side = theme.line};
  // Text and outlined buttons share the defaults apart from the outline. The filled style is also
  // used by tonal buttons.
  theme.textButton = ButtonStyle{};
  theme.outlinedButton = ButtonStyle{.outlined = true};
  theme.filledButton = ButtonStyle{.weight = 600};
  theme.iconButton = {.foreground = theme.muted};
  theme.inputField = {.label = theme.textStyle(13, 400, theme.muted), .border = theme.line};
  theme.card = {.color = scheme.surface, .side = theme.line};
  theme.dialog = {.background = scheme.surface,
                  .side = theme.line,
                  .title = theme.textStyle(15, 600, scheme.onSurface)};
  theme.listTile = {};
  // Tooltips and snack bars invert the surface: on-surface background behind surface-coloured
  // text.
  theme.tooltip = {.background = withOpacity(scheme.onSurface, 0.92),
                   .text = theme.textStyle(11.5, 400, scheme.surface)};
  theme.snackBar = {.background = scheme.onSurface,
                    .text = theme.textStyle(12.5, 400, scheme.surface)};
  return theme;
}

}  // namespace ui

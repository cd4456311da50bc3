#pragma once

#include <QColor>

class QAbstractButton;

// The translucent layer of a control's foreground colour that shows hover and press.
namespace ui {

inline constexpr qreal kHoverLayerOpacity = 0.08;
inline constexpr qreal kPressLayerOpacity = 0.10;
inline constexpr qreal kDisabledContentOpacity = 0.38;
inline constexpr qreal kDisabledContainerOpacity = 0.12;

// The layer's opacity for the button's state: pressed, else hovered, else 0. The keyboard
// focus is the application's focus ring's to show.
qreal stateLayerOpacity(const QAbstractButton& button);

// `foreground` at `opacity` laid over `background` (which may be transparent).
QColor overlay(const QColor& background, const QColor& foreground, qreal opacity);

}  // namespace ui

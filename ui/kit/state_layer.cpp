/*
 * Picks the hover or press layer's opacity from a button's state and lays a colour at that opacity
 * over another with the usual "over" compositing.
 */
#include "ui/kit/state_layer.h"

#include <QAbstractButton>

namespace ui {

qreal stateLayerOpacity(const QAbstractButton& button) {
  // A disabled button gets no layer even when it is held down or under the mouse.
  if (!button.isEnabled()) return 0;
  if (button.isDown()) return kPressLayerOpacity;
  if (button.underMouse()) return kHoverLayerOpacity;
  return 0;
}

// Colour channels are weighted by each colour's share of the result's alpha. Black at 0.1 over
// opaque white gives alpha 1 and channels of 0.9.
QColor overlay(const QColor& background, const QColor& foreground, qreal opacity) {
  const qreal layerAlpha = foreground.alphaF() * opacity;
  const qreal baseAlpha = background.alphaF();
  const qreal alpha = layerAlpha + baseAlpha * (1 - layerAlpha);
  // Both colours transparent: returning early avoids dividing by zero.
  if (alpha <= 0) return Qt::transparent;
  const auto mix = [&](qreal layer, qreal base) {
    return (layer * layerAlpha + base * baseAlpha * (1 - layerAlpha)) / alpha;
  };
  return QColor::fromRgbF(static_cast<float>(mix(foreground.redF(), background.redF())),
                          static_cast<float>(mix(foreground.greenF(), background.greenF())),
                          static_cast<float>(mix(foreground.blueF(), background.blueF())),
                          static_cast<float>(alpha));
}

}  // namespace ui

#pragma once

#include <array>

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSize>

// The camera bubble's outline: a film frame, a rounded rectangle with four sprocket holes
// down each side. All sizes are in points, origin at the top left of the bubble.
namespace host {

inline constexpr double kSprocketCornerRadius = 12;
inline constexpr double kSprocketHoleWidth = 9;
inline constexpr double kSprocketHoleHeight = 13;
inline constexpr double kSprocketHoleRadius = 3;
inline constexpr double kSprocketHoleInset = 6;  // from the left and the right edge

// The eight holes: the left column top to bottom, then the right column. Each column's
// holes are centred at a quarter of the height apart, starting an eighth in.
std::array<QRectF, 8> sprocketHoles(const QSizeF& size);

// The outline with the holes, filled by the even-odd rule so the holes stay empty.
QPainterPath sprocketPath(const QSizeF& size);

// The same shape as a window mask (whole pixels): the outline less the holes.
QRegion sprocketMask(const QSize& size);

}  // namespace host

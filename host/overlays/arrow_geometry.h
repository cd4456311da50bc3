#pragma once

#include <array>
#include <optional>

#include <QList>
#include <QPainterPath>
#include <QPointF>

// The shapes of the annotation overlay's strokes, in points of the sheet.
namespace host {

enum class AnnotateTool { pen, arrow };

// One stroke: the tool it began with and the points the mouse visited, in order.
struct AnnotateStroke {
  AnnotateTool tool = AnnotateTool::pen;
  QList<QPointF> points;
};

inline constexpr double kArrowBarbLength = 16;
// Each barb leaves the tip at this angle from the shaft's direction (153°).
inline constexpr double kArrowBarbAngle = 2.670353755551324;

// The ends of the two barbs of an arrow from `from` to `to`; nothing when the two points
// are the same, since such an arrow has no direction.
std::optional<std::array<QPointF, 2>> arrowBarbs(const QPointF& from, const QPointF& to);

// The centre line to stroke: a pen stroke runs through every point; an arrow is the shaft
// from the first to the last point and its two barbs. Empty when there is nothing to draw.
QPainterPath strokePath(const AnnotateStroke& stroke);

}  // namespace host

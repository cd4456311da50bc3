/*
 * Turns a stroke's recorded points into a centre-line path: a pen stroke becomes a polyline
 * through every point; an arrow becomes a shaft from the first to the last point plus two barbs at
 * the tip.
 */
#include "host/overlays/arrow_geometry.h"

#include <cmath>

namespace host {
namespace {

QPainterPath penPath(const QList<QPointF>& points) {
  // Needs at least one point; strokePath returns early on an empty list.
  QPainterPath path(points.front());
  for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  return path;
}

QPainterPath arrowPath(const QPointF& from, const QPointF& to) {
  const auto barbs = arrowBarbs(from, to);
  if (!barbs) return {};
  QPainterPath path(from);
  path.lineTo(to);
  for (const QPointF& end : *barbs) {
    path.moveTo(to);
    path.lineTo(end);
  }
  return path;
}

}  // namespace

std::optional<std::array<QPointF, 2>> arrowBarbs(const QPointF& from, const QPointF& to) {
  if (from == to) return std::nullopt;
  // atan2 gives the shaft's direction from the first to the last point. The barbs leave the tip at
  // the barb angle on either side of it, each reaching kArrowBarbLength out.
  const double shaft = std::atan2(to.y() - from.y(), to.x() - from.x());
  const auto barbEnd = [&](double angle) {
    return to + kArrowBarbLength * QPointF(std::cos(angle), std::sin(angle));
  };
  return std::array<QPointF, 2>{barbEnd(shaft + kArrowBarbAngle), barbEnd(shaft - kArrowBarbAngle)};
}

QPainterPath strokePath(const AnnotateStroke& stroke) {
  if (stroke.points.isEmpty()) return {};
  switch (stroke.tool) {
    case AnnotateTool::pen: return penPath(stroke.points);
    case AnnotateTool::arrow: return arrowPath(stroke.points.front(), stroke.points.back());
  }
  return {};
}

}  // namespace host

// Splitting a pipe at a point: the point of the pipe nearest to where was picked, and the two
// pieces on either side of it.
#pragma once

#include <cstddef>
#include <vector>

#include "Geometry.h"

namespace zent {

// A line's start and end, or a polyline's vertices, with the bulge of each segment (bulges[i]
// from vertex i to i + 1: the tangent of a quarter of its arc's angle, 0 for a straight one);
// bulges may be left empty for a path of straight segments.
struct PipePath {
  std::vector<Point3> vertices;
  std::vector<double> bulges;
};

struct PipePoint {
  size_t segment = 0;     // the segment that holds the point
  double fraction = 0.0;  // how far along it, 0 to 1 (of its angle, for an arc)
  Point3 point;           // on the pipe
  Point3 direction;       // unit tangent there, from the pipe's start towards its end
  double along = 0.0;     // the pipe's length from its start to the point
  double length = 0.0;    // the pipe's whole length
};

// The point of the pipe nearest to `pick`, measured in the plan (z left out) since picks come
// from a plan view. A vertical segment, which the plan shows as a point, is taken at the pick's
// height when that lies along it, otherwise halfway. `distance` (when given) receives the plan
// distance from the pick to the point. False for a pipe of fewer than two vertices.
bool NearestOnPipe(const PipePath& pipe, const Point3& pick, PipePoint& at, double* distance = nullptr);
// Whether the point lies between the pipe's ends, so that both pieces have a length.
bool InsideSpan(const PipePoint& at);
// The pieces from the start to the point and from the point to the end.
void SplitPipe(const PipePath& pipe, const PipePoint& at, PipePath& first, PipePath& second);

}  // namespace zent

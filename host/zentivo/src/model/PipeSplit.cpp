// Pipe geometry for placing components.
#include "PipeSplit.h"

#include <cmath>

namespace zent {

namespace {

// Finds the point of a pipe nearest to a pick and cuts the pipe there. NearestOnPipe tries each
// segment through NearestOnSegment, keeps the best candidate and adds the lengths along the pipe;
// InsideSpan then tells whether a cut there leaves two real pieces, and SplitPipe makes them. The
// PipePoint carries the result between these steps, so it must be used with the same unchanged
// pipe. Arcs are worked out in the plan, with the height running evenly from end to end.
constexpr double kPi = 3.14159265358979323846;

// A missing or non-finite bulge counts as straight, so `bulges` may be shorter than the list of
// segments.
double BulgeOf(const PipePath& pipe, size_t segment) {
  const double bulge = segment < pipe.bulges.size() ? pipe.bulges[segment] : 0.0;
  return std::isfinite(bulge) ? bulge : 0.0;
}

// An arc segment in the plan of its polyline.
struct Arc {
  double cx, cy, radius, start, sweep;  // sweep signed, positive counter-clockwise
};

Arc ArcOf(const Point3& a, const Point3& b, double bulge) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The centre lies on the chord's perpendicular bisector, k chord lengths from its middle. From
  // (0,0) to (2,0) with bulge 0.4142 k is 0.5, which gives the centre (1,1), the radius 1.414 and
  // a sweep of 90 degrees. The bulge must not be 0; callers ask IsArc first.
  const double k = (1 - bulge * bulge) / (4 * bulge);
  Arc arc;
  arc.cx = (a.x + b.x) / 2 - dy * k;
  arc.cy = (a.y + b.y) / 2 + dx * k;
  arc.radius = std::hypot(a.x - arc.cx, a.y - arc.cy);
  arc.start = std::atan2(a.y - arc.cy, a.x - arc.cx);
  arc.sweep = 4 * std::atan(bulge);
  return arc;
}

bool IsArc(const PipePath& pipe, size_t segment) {
  const Point3& a = pipe.vertices[segment];
  const Point3& b = pipe.vertices[segment + 1];
  // A segment without length in the plan has no centre to work out, so a vertical one counts as
  // straight even with a bulge.
  return BulgeOf(pipe, segment) != 0.0 && std::hypot(b.x - a.x, b.y - a.y) > 0.0;
}

double SegmentLength(const PipePath& pipe, size_t segment) {
  return ArcLength(pipe.vertices[segment], pipe.vertices[segment + 1], IsArc(pipe, segment) ? BulgeOf(pipe, segment) : 0.0);
}

// The point of the segment nearest to the pick, with its fraction and tangent.
void NearestOnSegment(const PipePath& pipe, size_t segment, const Point3& pick, PipePoint& at, double& distance) {
  const Point3& a = pipe.vertices[segment];
  const Point3& b = pipe.vertices[segment + 1];
  at.segment = segment;
  if (IsArc(pipe, segment)) {
    const Arc arc = ArcOf(a, b, BulgeOf(pipe, segment));
    double delta = std::atan2(pick.y - arc.cy, pick.x - arc.cx) - arc.start;
    // From here `delta` is the angle from the arc's start in the arc's own direction, brought into
    // 0 to 2 pi, so that one comparison with the span serves both turning directions.
    if (arc.sweep < 0) delta = -delta;
    delta = std::fmod(delta, 2 * kPi);
    if (delta < 0) delta += 2 * kPi;
    const double span = std::fabs(arc.sweep);
    double fraction;
    // Beyond the span the pick faces the open part of the circle. With a span of 90 degrees and a
    // delta of 200, the end is 110 degrees away and the start 160, so the end is taken.
    if (delta <= span) fraction = delta / span;
    else fraction = (delta - span) < (2 * kPi - delta) ? 1.0 : 0.0;  // the nearer end
    const double angle = arc.start + fraction * arc.sweep;
    at.fraction = fraction;
    at.point = {arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle), a.z + fraction * (b.z - a.z)};
    const double turn = arc.sweep > 0 ? 1.0 : -1.0;
    at.direction = {-std::sin(angle) * turn, std::cos(angle) * turn, 0.0};
    distance = std::hypot(pick.x - at.point.x, pick.y - at.point.y);
    return;
  }
  const Point3 d = Minus(b, a);
  const double plan = d.x * d.x + d.y * d.y;
  double t = 0.0;
  if (plan > 0.0) {
    // Projection of the pick on the segment in the plan, as a fraction; it may fall outside 0 to 1
    // and is clamped below.
    t = ((pick.x - a.x) * d.x + (pick.y - a.y) * d.y) / plan;
  } else if (d.z != 0.0) {
    // Vertical: the plan shows it as a point, so a plan pick says nothing about the height.
    t = (pick.z - a.z) / d.z;
    // Written with a negation so that NaN also gives the middle. From height 0 to 3, a pick at 1.5
    // stays at 0.5, one at 1 gives 0.333, and one at 0 gives 0.5.
    if (!(t > 0.0 && t < 1.0)) t = 0.5;
  }
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  at.fraction = t;
  at.point = Plus(a, Times(d, t));
  at.direction = Unit(d);
  distance = std::hypot(pick.x - at.point.x, pick.y - at.point.y);
}

// Whether the point sits on a vertex rather than inside its segment.
constexpr double kOnVertex = 1e-9;

}  // namespace

bool NearestOnPipe(const PipePath& pipe, const Point3& pick, PipePoint& at, double* distance) {
  at = PipePoint();
  if (pipe.vertices.size() < 2) return false;
  double best = HUGE_VAL;
  double before = 0.0;
  double length = 0.0;
  for (size_t i = 0; i + 1 < pipe.vertices.size(); ++i) {
    const double segmentLength = SegmentLength(pipe, i);
    PipePoint candidate;
    double d = HUGE_VAL;
    NearestOnSegment(pipe, i, pick, candidate, d);
    // On a tie the earlier segment stays, so a pick at a shared vertex usually comes back as
    // fraction 1 of the segment before it.
    if (d < best) {
      best = d;
      at = candidate;
      before = length;
    }
    length += segmentLength;
  }
  // With straight segments of 3 and 4 and the point halfway along the second, `along` is 3 + 0.5 *
  // 4 = 5 of a length of 7.
  at.along = before + at.fraction * SegmentLength(pipe, at.segment);
  at.length = length;
  if (distance != nullptr) *distance = best;
  return true;
}

bool InsideSpan(const PipePoint& at) {
  // The tolerance grows with the pipe: 1e-9 up to a length of 1, and 0.000005 for a length of
  // 5000.
  const double tolerance = kOnVertex * (at.length > 1.0 ? at.length : 1.0);
  return at.along > tolerance && at.along < at.length - tolerance;
}

void SplitPipe(const PipePath& pipe, const PipePoint& at, PipePath& first, PipePath& second) {
  // The results are emptied before the pipe is read, so neither may be the same object as `pipe`.
  first = PipePath();
  second = PipePath();
  const size_t n = pipe.vertices.size();
  if (n < 2 || at.segment + 1 >= n) return;
  const double segmentLength = SegmentLength(pipe, at.segment);
  // The fraction is turned into a length first, so that nearness to a vertex means the same on
  // short and long segments; a piece of next to no length is avoided this way.
  const bool atStart = at.fraction * segmentLength <= kOnVertex * (segmentLength > 1.0 ? segmentLength : 1.0);
  const bool atEnd = (1.0 - at.fraction) * segmentLength <= kOnVertex * (segmentLength > 1.0 ? segmentLength : 1.0);
  if (atStart || atEnd) {
    // On a vertex: both pieces share it.
    const size_t k = atStart ? at.segment : at.segment + 1;
    // Each piece gets as many bulges as vertices, the last one 0. A cut at the pipe's very start
    // leaves `first` with a single vertex, which InsideSpan lets a caller rule out beforehand.
    for (size_t i = 0; i <= k; ++i) {
      first.vertices.push_back(pipe.vertices[i]);
      first.bulges.push_back(i < k ? BulgeOf(pipe, i) : 0.0);
    }
    for (size_t i = k; i < n; ++i) {
      second.vertices.push_back(pipe.vertices[i]);
      second.bulges.push_back(i + 1 < n ? BulgeOf(pipe, i) : 0.0);
    }
    return;
  }
  const double bulge = IsArc(pipe, at.segment) ? BulgeOf(pipe, at.segment) : 0.0;
  const double quarter = std::atan(bulge);  // a quarter of the arc's angle
  for (size_t i = 0; i <= at.segment; ++i) {
    first.vertices.push_back(pipe.vertices[i]);
    // The angle is shared out by the fraction, not the bulge itself: a half circle of bulge 1 cut
    // in the middle gives two arcs of tan(pi/8) = 0.414. A straight segment stays at 0.
    first.bulges.push_back(i < at.segment ? BulgeOf(pipe, i) : std::tan(at.fraction * quarter));
  }
  first.vertices.push_back(at.point);
  first.bulges.push_back(0.0);
  second.vertices.push_back(at.point);
  second.bulges.push_back(std::tan((1.0 - at.fraction) * quarter));
  for (size_t i = at.segment + 1; i < n; ++i) {
    second.vertices.push_back(pipe.vertices[i]);
    second.bulges.push_back(i + 1 < n ? BulgeOf(pipe, i) : 0.0);
  }
}

}  // namespace zent

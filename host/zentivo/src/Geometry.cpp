// Lengths of pipe geometry.
#include "Geometry.h"

#include <cmath>

namespace zent {

// Computes straight and arc lengths from the chord between two points.
double Distance(const Point3& a, const Point3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double ArcLength(const Point3& a, const Point3& b, double bulge) {
  const double chord = Distance(a, b);
  if (bulge == 0.0 || !std::isfinite(bulge) || chord == 0.0) return chord;
  const double angle = 4.0 * std::atan(std::fabs(bulge));
  // Chord 2 with bulge 1 is a half circle: 2 * (pi / 2) / sin(pi / 2) = 3.14.
  return chord * (angle / 2.0) / std::sin(angle / 2.0);
}

}  // namespace zent

// Lengths of pipe geometry and the vector arithmetic of placing parts.
#include "Geometry.h"

#include <cmath>

namespace zent {

// Stateless arithmetic on points and vectors, where the lengths of segments and arcs rest on
// Distance and those of vectors on Norm.
double Distance(const Point3& a, const Point3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double ArcLength(const Point3& a, const Point3& b, double bulge) {
  const double chord = Distance(a, b);
  // A chord of 0 or a bulge that is no finite number gives the straight distance; a bulge of 0
  // would otherwise divide 0 by 0 below.
  if (bulge == 0.0 || !std::isfinite(bulge) || chord == 0.0) return chord;
  const double angle = 4.0 * std::atan(std::fabs(bulge));
  // Radius times angle, with the radius taken from the chord: chord 2 and bulge 1 give the angle
  // pi, so 2 * (pi/2) / sin(pi/2) = pi, a half circle.
  return chord * (angle / 2.0) / std::sin(angle / 2.0);
}

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Times(const Point3& a, double factor) { return {a.x * factor, a.y * factor, a.z * factor}; }
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Point3& a) { return std::sqrt(Dot(a, a)); }
Point3 Unit(const Point3& a) {
  const double length = Norm(a);
  // The test keeps 1 / length from being formed for a zero, infinite or NaN length.
  return length > 0.0 && std::isfinite(length) ? Times(a, 1.0 / length) : Point3{};
}

}  // namespace zent

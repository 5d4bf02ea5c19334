// The object coordinate system of DXF files: an entity drawn in a plane that is not the XY
// plane stores its points in axes made from its normal by the arbitrary-axis rule, so that every
// reader derives the same axes from the same normal.
#include <cmath>

#include "dbinternal.h"

namespace {

AcGeVector3d Cross(const AcGeVector3d& a, const AcGeVector3d& b) {
  return AcGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The vector at length 1; false for a zero or unbounded one. Scaled first, so that a normal of
// tiny or huge figures does not lose its direction to underflow or overflow.
bool Unit(const AcGeVector3d& v, AcGeVector3d& unit) {
  const double largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
  if (!(largest > 0) || !std::isfinite(largest)) return false;
  const AcGeVector3d scaled = v * (1.0 / largest);
  unit = scaled * (1.0 / scaled.length());
  return std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z);
}

}  // namespace

namespace arxi {

bool OcsAxes(const AcGeVector3d& normal, AcGeVector3d& x, AcGeVector3d& y, AcGeVector3d& z) {
  if (!Unit(normal, z)) return false;
  // Near the world Z axis the plane's X axis comes from the world Y axis, elsewhere from Z.
  const double threshold = 1.0 / 64.0;
  const AcGeVector3d from = std::fabs(z.x) < threshold && std::fabs(z.y) < threshold
                                ? AcGeVector3d::kYAxis
                                : AcGeVector3d::kZAxis;
  return Unit(Cross(from, z), x) && Unit(Cross(z, x), y);
}

bool OcsToWcs(const AcGePoint3d& p, const AcGeVector3d& normal, AcGePoint3d& world) {
  AcGeVector3d x, y, z;
  if (!OcsAxes(normal, x, y, z)) return false;
  const AcGeVector3d w = x * p.x + y * p.y + z * p.z;
  world = AcGePoint3d(w.x, w.y, w.z);
  return std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z);
}

bool WcsToOcs(const AcGePoint3d& p, const AcGeVector3d& normal, AcGePoint3d& own) {
  AcGeVector3d x, y, z;
  if (!OcsAxes(normal, x, y, z)) return false;
  const AcGeVector3d v = p - AcGePoint3d::kOrigin;
  own = AcGePoint3d(v.dotProduct(x), v.dotProduct(y), v.dotProduct(z));
  return std::isfinite(own.x) && std::isfinite(own.y) && std::isfinite(own.z);
}

bool IsWorldPlane(const AcGeVector3d& normal) {
  return normal.x == 0 && normal.y == 0 && normal.z > 0;
}

}  // namespace arxi

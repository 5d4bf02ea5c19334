// Points and the lengths that the model measures.
#pragma once

namespace zent {

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

double Distance(const Point3& a, const Point3& b);
// Length of the arc from a to b whose bulge (the tangent of a quarter of its angle) is given;
// the straight distance for a bulge of 0.
double ArcLength(const Point3& a, const Point3& b, double bulge);

}  // namespace zent

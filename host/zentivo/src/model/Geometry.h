// Points, the lengths that the model measures and vectors.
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

// Points taken as vectors.
Point3 Plus(const Point3& a, const Point3& b);
Point3 Minus(const Point3& a, const Point3& b);
Point3 Times(const Point3& a, double factor);
double Dot(const Point3& a, const Point3& b);
Point3 Cross(const Point3& a, const Point3& b);
double Norm(const Point3& a);
// The vector of length 1 in the same direction; (0 0 0) for a vector of no length.
Point3 Unit(const Point3& a);

}  // namespace zent

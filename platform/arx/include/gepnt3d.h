// Points and vectors in space and in the plane: the little of the geometry library that the
// drawing database needs.
#pragma once

#include <math.h>

class AcGeVector3d {
 public:
  AcGeVector3d() : x(0.0), y(0.0), z(0.0) {}
  AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const AcGeVector3d kIdentity;
  static const AcGeVector3d kXAxis;
  static const AcGeVector3d kYAxis;
  static const AcGeVector3d kZAxis;

  double length() const { return sqrt(x * x + y * y + z * z); }
  AcGeVector3d operator+(const AcGeVector3d& v) const { return AcGeVector3d(x + v.x, y + v.y, z + v.z); }
  AcGeVector3d operator-(const AcGeVector3d& v) const { return AcGeVector3d(x - v.x, y - v.y, z - v.z); }
  AcGeVector3d operator*(double s) const { return AcGeVector3d(x * s, y * s, z * s); }
  AcGeVector3d operator-() const { return AcGeVector3d(-x, -y, -z); }
  double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  bool operator==(const AcGeVector3d& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const AcGeVector3d& v) const { return !(*this == v); }

  double x, y, z;
};

class AcGePoint3d {
 public:
  AcGePoint3d() : x(0.0), y(0.0), z(0.0) {}
  AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const AcGePoint3d kOrigin;

  double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
  AcGeVector3d operator-(const AcGePoint3d& p) const { return AcGeVector3d(x - p.x, y - p.y, z - p.z); }
  AcGePoint3d operator+(const AcGeVector3d& v) const { return AcGePoint3d(x + v.x, y + v.y, z + v.z); }
  AcGePoint3d operator-(const AcGeVector3d& v) const { return AcGePoint3d(x - v.x, y - v.y, z - v.z); }
  bool isEqualTo(const AcGePoint3d& p, double tol = 1e-10) const { return distanceTo(p) <= tol; }
  bool operator==(const AcGePoint3d& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const AcGePoint3d& p) const { return !(*this == p); }
  double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }
  double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }

  double x, y, z;
};

inline const AcGeVector3d AcGeVector3d::kIdentity(0.0, 0.0, 0.0);
inline const AcGeVector3d AcGeVector3d::kXAxis(1.0, 0.0, 0.0);
inline const AcGeVector3d AcGeVector3d::kYAxis(0.0, 1.0, 0.0);
inline const AcGeVector3d AcGeVector3d::kZAxis(0.0, 0.0, 1.0);
inline const AcGePoint3d AcGePoint3d::kOrigin(0.0, 0.0, 0.0);

class AcGeScale3d {
 public:
  AcGeScale3d() : sx(1.0), sy(1.0), sz(1.0) {}
  AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
  bool operator==(const AcGeScale3d& s) const { return sx == s.sx && sy == s.sy && sz == s.sz; }
  bool operator!=(const AcGeScale3d& s) const { return !(*this == s); }
  double sx, sy, sz;
};

class AcGeVector2d {
 public:
  AcGeVector2d() : x(0.0), y(0.0) {}
  AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}
  double length() const { return sqrt(x * x + y * y); }
  double x, y;
};

class AcGePoint2d {
 public:
  AcGePoint2d() : x(0.0), y(0.0) {}
  AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  static const AcGePoint2d kOrigin;

  double distanceTo(const AcGePoint2d& p) const { return (*this - p).length(); }
  AcGeVector2d operator-(const AcGePoint2d& p) const { return AcGeVector2d(x - p.x, y - p.y); }
  bool operator==(const AcGePoint2d& p) const { return x == p.x && y == p.y; }
  bool operator!=(const AcGePoint2d& p) const { return !(*this == p); }

  double x, y;
};

inline const AcGePoint2d AcGePoint2d::kOrigin(0.0, 0.0);

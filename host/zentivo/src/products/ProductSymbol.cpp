// Decoding symbols with the geometry-model library and placing their circles.
#include "ProductSymbol.h"

#include <windows.h>

#include <cmath>

#include "Text.h"
#include "geomkit.h"

namespace zent {

namespace {
constexpr double kPi = 3.14159265358979323846;

bool Finite(const gm_point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool Finite(const gm_vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Decodes twice: the first call has no room for shapes and only yields their number, the second
// fills a vector of that size. One unusable shape refuses the whole symbol, and `circles` then
// still holds those before it, so it counts only when the result is true.
bool DecodeSymbol(const std::vector<unsigned char>& bytes, std::vector<SymbolCircle>& circles, std::string& error) {
  circles.clear();
  const long size = static_cast<long>(bytes.size());
  const int count = gm_model_decode(bytes.data(), size, nullptr, 0);
  if (count < 0) {
    error = "its " + std::to_string(size) + " bytes are not a well-formed geometry model";
    return false;
  }
  std::vector<gm_shape> shapes(static_cast<size_t>(count));
  // A model without shapes skips the second call and gives a symbol without circles, which is a
  // success.
  if (count > 0 && gm_model_decode(bytes.data(), size, shapes.data(), count) != count) {
    error = "its geometry model cannot be read twice alike";
    return false;
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    const gm_shape& shape = shapes[i];
    const std::string which = "shape " + std::to_string(i + 1) + " of " + std::to_string(count);
    if (shape.kind != GM_SHAPE_CIRCLE) {
      error = which + " is of the kind " + std::to_string(shape.kind) + ", which Zentivo does not draw";
      return false;
    }
    const double normal = std::sqrt(shape.normal.x * shape.normal.x + shape.normal.y * shape.normal.y +
                                    shape.normal.z * shape.normal.z);
    // Written as !(normal > 0.0) so that a NaN length is refused along with a zero one. A radius
    // of 0 is accepted.
    if (!Finite(shape.centre) || !Finite(shape.normal) || !(normal > 0.0) || !std::isfinite(shape.radius) ||
        shape.radius < 0.0) {
      error = which + " is a circle with a centre, normal or radius that is no usable number";
      return false;
    }
    SymbolCircle circle;
    circle.pen = shape.pen;
    circle.centre = {shape.centre.x, shape.centre.y, shape.centre.z};
    circle.normal = Unit({shape.normal.x, shape.normal.y, shape.normal.z});
    circle.radius = shape.radius;
    circles.push_back(circle);
  }
  return true;
}

// A product of diameter 50 with a symbol of length 100 gives 0.5. The tests keep the quotient from
// dividing by zero or turning negative.
double SymbolScale(const ProductSymbol& symbol, double productDiameter) {
  if (EqualNoCase(symbol.scalingMethod, "None")) return 1.0;
  if (symbol.length <= 0 || !std::isfinite(productDiameter) || !(productDiameter > 0.0)) return 1.0;
  return productDiameter / static_cast<double>(symbol.length);
}

std::vector<PlacedCircle> PlaceSymbol(const ProductSymbol& symbol, double scale, const Point3& at,
                                      const Point3& direction, double rotationDegrees) {
  // For a pipe along x, u, v and w are the x, y and z axes; a turn by 90 degrees then makes v2 the
  // z axis and w2 the negative y axis.
  Point3 u = Unit(direction);
  if (Norm(u) == 0.0) u = {1.0, 0.0, 0.0};
  // The cross product vanishes when the pipe is vertical, so the next line has to supply a y axis.
  Point3 v = Unit(Cross({0.0, 0.0, 1.0}, u));
  if (Norm(v) == 0.0) v = {0.0, 1.0, 0.0};
  const Point3 w = Cross(u, v);
  const double angle = rotationDegrees * kPi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const Point3 v2 = Plus(Times(v, c), Times(w, s));
  const Point3 w2 = Plus(Times(v, -s), Times(w, c));
  auto map = [&](const Point3& p) { return Plus(Plus(Times(u, p.x), Times(v2, p.y)), Times(w2, p.z)); };
  std::vector<PlacedCircle> placed;
  for (const SymbolCircle& circle : symbol.circles) {
    PlacedCircle p;
    // Scaling comes before the shift, so `at` itself is not scaled: centre (10,0,0) at scale 0.5,
    // placed at (100,0,0) along x, lands at (105,0,0).
    p.centre = Plus(at, Times(map(circle.centre), scale));
    p.normal = Unit(map(circle.normal));
    p.radius = circle.radius * scale;
    placed.push_back(p);
  }
  return placed;
}

}  // namespace zent

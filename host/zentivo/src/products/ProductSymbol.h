// Product symbols: the shapes of a geometry model (Geomkit640.dll) that a product is drawn with,
// and where they lie when the product is placed on a pipe.
#pragma once

#include <string>
#include <vector>

#include "Geometry.h"
#include "ProjectModel.h"

namespace zent {

// Reads a symbol's bytes (a geometry model's element data); false with a fragment saying why.
bool DecodeSymbol(const std::vector<unsigned char>& bytes, std::vector<SymbolCircle>& circles, std::string& error);

// The factor that fits the symbol to the product's diameter: for Nonuniform and Uniform the
// diameter over the symbol's length when both are above 0 (circles stay circles either way);
// 1 for None or when there is nothing to fit.
double SymbolScale(const ProductSymbol& symbol, double productDiameter);

struct PlacedCircle {
  Point3 centre;
  Point3 normal;  // unit length
  double radius = 0.0;
};

// The symbol's circles in the drawing. The symbol's x axis runs along `direction` (the pipe's),
// its y axis lies square to it in the plan (to the left of it; for a vertical pipe the plan's
// y axis) and its z axis completes them; the symbol is turned by `rotationDegrees` about its x
// axis, scaled about its origin and placed with its origin at `at`.
std::vector<PlacedCircle> PlaceSymbol(const ProductSymbol& symbol, double scale, const Point3& at,
                                      const Point3& direction, double rotationDegrees);

}  // namespace zent

// Decoding a model's bytes into shapes. The bytes come from symbols in drawings, so every
// element is checked and nothing past `size` is read.
#include <windows.h>

#include <limits.h>

#include <cmath>

#include "elements.h"
#include "geomkit.h"

namespace {

constexpr int kBadArgument = -1;
constexpr int kMalformed = -2;

bool Finite(const double (&values)[3]) {
  return std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
}

// The circle of the three elements at `at`, or false when they are no well-formed circle.
bool DecodeCircle(const unsigned char* at, gm_shape& shape) {
  const geomkit::Element centre = geomkit::ReadElement(at);
  const geomkit::Element normal = geomkit::ReadElement(at + GM_ELEMENT_SIZE);
  const geomkit::Element radius = geomkit::ReadElement(at + 2 * GM_ELEMENT_SIZE);
  if (centre.opcode != geomkit::kCircle || normal.opcode != geomkit::kNormal || radius.opcode != geomkit::kRadius)
    return false;
  if (normal.pen != 0 || radius.pen != 0) return false;
  if (!Finite(centre.values) || !Finite(normal.values) || !Finite(radius.values)) return false;
  if (!(radius.values[0] >= 0) || radius.values[1] != 0 || radius.values[2] != 0) return false;
  const double* n = normal.values;
  const double largest = std::fmax(std::fabs(n[0]), std::fmax(std::fabs(n[1]), std::fabs(n[2])));
  if (largest == 0) return false;
  const double x = n[0] / largest, y = n[1] / largest, z = n[2] / largest;
  const double length = std::sqrt(x * x + y * y + z * z);

  shape.kind = GM_SHAPE_CIRCLE;
  shape.pen = short(centre.pen);
  shape.centre = {centre.values[0], centre.values[1], centre.values[2]};
  shape.normal = {x / length, y / length, z / length};
  shape.radius = radius.values[0];
  return true;
}

}  // namespace

extern "C" GMAPI int gm_model_decode(const void* bytes, long size, gm_shape* shapes, int maxShapes) {
  if (size < 0 || (size > 0 && !bytes) || maxShapes < 0 || (maxShapes > 0 && !shapes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kBadArgument;
  }
  constexpr long kCircleSize = geomkit::kElementsPerCircle * GM_ELEMENT_SIZE;
  // Circles are the only shape, so anything that is not whole circles is cut short or foreign.
  if (size % kCircleSize != 0 || size / kCircleSize > INT_MAX) {
    SetLastError(ERROR_INVALID_DATA);
    return kMalformed;
  }
  const int total = int(size / kCircleSize);
  const unsigned char* at = static_cast<const unsigned char*>(bytes);
  // Every shape is checked before any is handed out, so a refused model leaves `shapes` alone.
  gm_shape shape;
  for (int i = 0; i < total; ++i) {
    if (!DecodeCircle(at + long(i) * kCircleSize, shape)) {
      SetLastError(ERROR_INVALID_DATA);
      return kMalformed;
    }
  }
  for (int i = 0; i < total && i < maxShapes; ++i) DecodeCircle(at + long(i) * kCircleSize, shapes[i]);
  return total;
}

// Building geometry models: an element array that grows as shapes are added.
#include <windows.h>

#include <stdint.h>

#include <cmath>
#include <cstdlib>

#include "elements.h"
#include "geomkit.h"

namespace {

// A model that gm_model_init made and the library kept since: no data exactly when no capacity,
// never more elements than room.
bool IsConsistent(const gm_model* model) {
  return model->count <= model->capacity && (model->data == nullptr) == (model->capacity == 0);
}

bool Finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// Room for `more` elements after the model's count; false when the count would overflow or
// memory runs out, leaving the model as it was.
bool Reserve(gm_model* model, uint32_t more) {
  const uint64_t needed = uint64_t(model->count) + more;
  if (needed <= model->capacity) return true;
  const uint64_t limit = UINT32_MAX / GM_ELEMENT_SIZE;  // the byte size stays a 32-bit figure
  if (needed > limit) return false;
  uint64_t capacity = model->capacity < 16 ? 16 : uint64_t(model->capacity) * 2;
  if (capacity < needed) capacity = needed;
  if (capacity > limit) capacity = limit;
  void* data = std::realloc(model->data, size_t(capacity) * GM_ELEMENT_SIZE);
  if (!data) return false;
  model->data = data;
  model->capacity = uint32_t(capacity);
  return true;
}

}  // namespace

extern "C" {

GMAPI int gm_model_init(gm_model* model) {
  if (!model) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  model->data = nullptr;
  model->count = 0;
  model->capacity = 0;
  return 0;
}

GMAPI gm_point gm_point_t(double x, double y, double z) { return gm_point{x, y, z}; }

GMAPI gm_vector gm_vector_t(double x, double y, double z) { return gm_vector{x, y, z}; }

GMAPI int gm_circle(gm_model* model, short pen, gm_point centre, gm_vector normal, double radius) {
  if (!model || !IsConsistent(model) || !Finite(centre.x, centre.y, centre.z) ||
      !Finite(normal.x, normal.y, normal.z) || !std::isfinite(radius) || radius < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Scaled by the largest component first, so that neither huge nor tiny normals overflow.
  const double largest = std::fmax(std::fabs(normal.x), std::fmax(std::fabs(normal.y), std::fabs(normal.z)));
  if (largest == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  gm_vector unit{normal.x / largest, normal.y / largest, normal.z / largest};
  const double length = std::sqrt(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
  unit = {unit.x / length, unit.y / length, unit.z / length};
  if (!Reserve(model, geomkit::kElementsPerCircle)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  unsigned char* at = static_cast<unsigned char*>(model->data) + size_t(model->count) * GM_ELEMENT_SIZE;
  geomkit::WriteElement(at, {geomkit::kCircle, uint16_t(pen), {centre.x, centre.y, centre.z}});
  geomkit::WriteElement(at + GM_ELEMENT_SIZE,
                        {geomkit::kNormal, 0, {unit.x, unit.y, unit.z}});
  geomkit::WriteElement(at + 2 * GM_ELEMENT_SIZE, {geomkit::kRadius, 0, {radius, 0, 0}});
  model->count += geomkit::kElementsPerCircle;
  return 0;
}

GMAPI void gm_model_release(gm_model* model) {
  if (!model) return;
  std::free(model->data);
  model->data = nullptr;
  model->count = 0;
  model->capacity = 0;
}

}  // extern "C"

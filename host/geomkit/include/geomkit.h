// Geometry-model library of the HVAC application (Geomkit640.dll): the C interface.
//
// A model is a growing array of fixed-size elements. Its record begins with the pointer to the
// element data and the 32-bit number of elements, so a model's bytes are `data` and
// GM_ELEMENT_SIZE * `count`; those bytes are what a symbol stores and what gm_model_decode reads.
#pragma once

#include <stdint.h>

#ifdef GEOMKIT_EXPORTS
#define GMAPI __declspec(dllexport)
#else
#define GMAPI __declspec(dllimport)
#endif

#define GM_ELEMENT_SIZE 28

#ifdef __cplusplus
extern "C" {
#endif

typedef struct gm_model {
  void* data;         // GM_ELEMENT_SIZE * count bytes, owned by the library
  uint32_t count;     // number of elements
  uint32_t capacity;  // elements allocated
} gm_model;

typedef struct gm_point {
  double x, y, z;
} gm_point;

typedef struct gm_vector {
  double x, y, z;
} gm_vector;

// Kinds of the shapes that gm_model_decode hands back.
#define GM_SHAPE_CIRCLE 1

typedef struct gm_shape {
  int kind;          // GM_SHAPE_*
  short pen;         // the pen number the shape was drawn with
  gm_point centre;
  gm_vector normal;  // unit normal of the shape's plane
  double radius;
} gm_shape;

// Makes `model` an empty model. Returns 0, or negative for a null model.
GMAPI int gm_model_init(gm_model* model);
GMAPI gm_point gm_point_t(double x, double y, double z);
GMAPI gm_vector gm_vector_t(double x, double y, double z);
// Adds a circle of pen `pen` around `centre` in the plane of normal `normal`. 0, or negative for
// a null or uninitialised model, a zero normal, a negative or non-finite radius, or no memory.
GMAPI int gm_circle(gm_model* model, short pen, gm_point centre, gm_vector normal, double radius);
// Frees the model's data; the model is empty afterwards.
GMAPI void gm_model_release(gm_model* model);

// Reads the shapes of a model's bytes (`size` bytes, a multiple of GM_ELEMENT_SIZE) into
// `shapes` (room for `maxShapes`; may be null with 0 to count). Returns the number of shapes the
// bytes hold, or negative when they are not a well-formed model (unknown element, a shape cut
// short, a size that is no multiple of the element size).
GMAPI int gm_model_decode(const void* bytes, long size, gm_shape* shapes, int maxShapes);

#ifdef __cplusplus
}
#endif

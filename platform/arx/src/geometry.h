// The one geometry of entities: what each entity shows in a view (its lines, arcs, dots and
// texts, block references through their blocks), its extents, its distance from a point of the
// view and its middle. Drawing, zooming to the extents, picking and the middle of a pick all go
// through it, so an entity is picked where it is drawn.
#pragma once

#include <string>
#include <vector>

#include "arxruntime.h"

namespace arxi {

// The directions a view looks from: from above, from the front (looking north, +y), from the
// right side (looking west, -x), and the south-east isometric.
enum class ViewKind { kTop, kFront, kSide, kIso };
// "top", "front", "side", "iso" (any letter case, also "right" for side, "isometric", "plan").
bool ParseViewKind(const std::u16string& name, ViewKind& kind);
const char* ViewKindName(ViewKind kind);

// A parallel projection onto the view plane: u along `right`, v along `up` (unit vectors).
struct Projection {
  AcGeVector3d right = AcGeVector3d::kXAxis, up = AcGeVector3d::kYAxis;
  static Projection Of(ViewKind kind);
  void Apply(const AcGePoint3d& p, double& u, double& v) const {
    u = p.x * right.x + p.y * right.y + p.z * right.z;
    v = p.x * up.x + p.y * up.y + p.z * up.z;
  }
  void ApplyVector(const AcGeVector3d& d, double& u, double& v) const {
    u = d.dotProduct(right);
    v = d.dotProduct(up);
  }
  // A world point that shows at (u, v): on the ground plane z = 0 where the view sees it, else on
  // the plane through the origin facing the view.
  AcGePoint3d Unproject(double u, double v) const;
};

// A box in the view plane.
struct Extents {
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(double x, double y);
  void Add(const Extents& other);
};

// A text as the view shows it: laid out from `x, y` along `a` (one text height along the
// baseline) and `b` (one text height up), in view coordinates; the layout's box in text heights
// from that origin, the baseline at 0.
struct TextFigure {
  double x, y, ax, ay, bx, by;
  double left, width, descent, ascent;
  const std::string* utf8;
};

// Receives the figures of entities in view coordinates.
class FigureSink {
 public:
  virtual ~FigureSink() = default;
  // Before the figures of each entity that shows (a block reference's own entities each in
  // turn): its layer and colour as they hold there (layer "0" and colour by block take the
  // reference's). False skips its figures.
  virtual bool Entity(AcDbEntity*, const std::u16string& /*layer*/, int /*colourIndex*/,
                      long /*trueColour*/) {
    return true;
  }
  virtual void Segment(double x0, double y0, double x1, double y1) = 0;
  virtual void Dot(double x, double y) = 0;
  // centre + u cos t + v sin t, t from start over sweep (radians, signed).
  virtual void Curve(double cx, double cy, double ux, double uy, double vx, double vy,
                     double start, double sweep) = 0;
  virtual void Text(const TextFigure& text) = 0;
};

// The figures of the entity in the view; false for a type that has none (kept as read).
bool Figures(AcDbEntity* entity, const Projection& view, FigureSink& sink);

// The view-plane box of an entity's figures, and of model space's shown entities.
Extents EntityExtents(AcDbEntity* entity, const Projection& view);
Extents DrawingExtents(AcDbDatabase* db, const Projection& view);

// How far the point (u, v) of the view is from the entity's figures (0 inside a text's box);
// HUGE_VAL for an entity without figures. unitsPerPixel bounds the error of curves.
double ViewDistance(AcDbEntity* entity, const Projection& view, double u, double v,
                    double unitsPerPixel);

// The point halfway along a line, arc or polyline; the centre of a circle; the position of a
// point, a text or a block reference; the origin for an entity kept as read.
AcGePoint3d MiddleOf(AcDbEntity* entity);

// A layer's colour and whether its entities show (not off, not frozen).
struct LayerLook {
  int colour = 7;
  long trueColour = -1;
  bool shown = true;
};
LayerLook LookOfLayer(AcDbDatabase* db, const std::u16string& name);

// The entities of the current space of the drawing, or null.
const std::vector<AcDbObjectId>* ModelSpaceEntities(AcDbDatabase* db);

// The entity an id names when it is live (not erased, not gone); else null.
AcDbEntity* LiveEntity(AcDbObjectId id);

// The width of a text in text heights, as the drawing lays it out (texts.cpp).
double TextAdvance(const std::string& utf8, double& descent, double& ascent);

}  // namespace arxi

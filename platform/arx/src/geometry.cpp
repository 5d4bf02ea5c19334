// The one geometry of entities (see geometry.h). Entities are walked in the world's axes; a
// block reference's entities go through its placement (scale, rotation, position less the
// block's base point), nested references through theirs; the view projects the result.
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "dbinternal.h"

namespace {

const double kPi = 3.14159265358979323846;
// Nested block references deeper than this, or more entities than this through one reference,
// are not followed: a drawing whose blocks hold each other, or fan out without end, still draws.
const int kMaxDepth = 16;
const size_t kMaxPieces = 200000;

bool Finite(double v) { return std::isfinite(v); }

// world = origin + m * local
struct Placement {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  AcGePoint3d origin;
  AcGePoint3d Point(const AcGePoint3d& p) const {
    return AcGePoint3d(origin.x + m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                       origin.y + m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                       origin.z + m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z);
  }
  AcGeVector3d Vector(const AcGeVector3d& v) const {
    return AcGeVector3d(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                        m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                        m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
  }
  // This placement after the inner one: world = this(inner(local)).
  Placement Then(const Placement& inner) const {
    Placement r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        r.m[i][j] = 0;
        for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * inner.m[k][j];
      }
    r.origin = Point(inner.origin);
    return r;
  }
};

// Where a block reference puts its block's entities.
Placement PlacementOf(AcDbBlockReference* ref, const AcGePoint3d& base) {
  const AcGeScale3d s = ref->scaleFactors();
  const double c = std::cos(ref->rotation()), n = std::sin(ref->rotation());
  Placement p;
  p.m[0][0] = c * s.sx, p.m[0][1] = -n * s.sy, p.m[0][2] = 0;
  p.m[1][0] = n * s.sx, p.m[1][1] = c * s.sy, p.m[1][2] = 0;
  p.m[2][0] = 0, p.m[2][1] = 0, p.m[2][2] = s.sz;
  const AcGeVector3d shift = p.Vector(AcGePoint3d::kOrigin - base);
  p.origin = ref->position() + shift;
  return p;
}

AcDbBlockTableRecord* BlockOf(AcDbBlockReference* ref) {
  const AcDbObjectId id = ref->blockTableRecord();
  if (!id.isValid()) return nullptr;
  AcDbStub* stub = ArxDb::Stub(id);
  if (!stub || stub->gone || !stub->object) return nullptr;
  return AcDbBlockTableRecord::cast(stub->object);
}

// The figures of one entity, its points placed and projected.
class Walker {
 public:
  Walker(const arxi::Projection& view, arxi::FigureSink& sink) : view_(view), sink_(sink) {}

  bool Walk(AcDbEntity* e) {
    pieces_ = 0;
    return Walk(e, Placement(), ArxDb::Layer(e), e->colorIndex(), ArxDb::Data(e).trueColour, 0);
  }

 private:
  void Project(const Placement& at, const AcGePoint3d& p, double& u, double& v) {
    view_.Apply(at.Point(p), u, v);
  }

  void Segment(const Placement& at, const AcGePoint3d& a, const AcGePoint3d& b) {
    double u0, v0, u1, v1;
    Project(at, a, u0, v0);
    Project(at, b, u1, v1);
    if (u0 == u1 && v0 == v1)
      sink_.Dot(u0, v0);
    else
      sink_.Segment(u0, v0, u1, v1);
  }

  // A curve in the world: centre + x cos t + y sin t.
  void Curve(const Placement& at, const AcGePoint3d& centre, const AcGeVector3d& x,
             const AcGeVector3d& y, double start, double sweep) {
    double cu, cv, xu, xv, yu, yv;
    Project(at, centre, cu, cv);
    view_.ApplyVector(at.Vector(x), xu, xv);
    view_.ApplyVector(at.Vector(y), yu, yv);
    sink_.Curve(cu, cv, xu, xv, yu, yv, start, sweep);
  }

  void Text(const Placement& at, AcDbText* text) {
    std::string utf8 = arxi::ToUtf8(text->textStringConst());
    if (utf8.empty() || !(text->height() > 0)) {
      double u, v;
      Project(at, text->position(), u, v);
      sink_.Dot(u, v);
      return;
    }
    double descent = 0, ascent = 0;
    const double width = arxi::TextAdvance(utf8, descent, ascent);
    const int h = text->horizontalMode(), vmode = text->verticalMode();
    const bool aligned = h != AcDb::kTextLeft || vmode != AcDb::kTextBase;
    // Aligned and fit texts sit between their two points; the others at their anchor.
    AcGePoint3d anchor = aligned && h != AcDb::kTextAlign && h != AcDb::kTextFit
                             ? text->alignmentPoint() : text->position();
    double left = 0;
    if (h == AcDb::kTextCenter || h == AcDb::kTextMid) left = -width / 2;
    else if (h == AcDb::kTextRight) left = -width;
    double lift = 0;  // where the baseline lies below the anchor, in heights
    if (h == AcDb::kTextMid || vmode == AcDb::kTextVertMid) lift = 0.5;
    else if (vmode == AcDb::kTextTop) lift = 1;
    else if (vmode == AcDb::kTextBottom) lift = -descent;
    const double size = text->height();
    const double c = std::cos(text->rotation()), s = std::sin(text->rotation());
    const AcGeVector3d along(c * size, s * size, 0), upward(-s * size, c * size, 0);
    const AcGePoint3d origin = anchor + along * left - upward * lift;
    TextLine(at, origin, along, upward, width, descent, ascent, utf8);
  }

  // One line of text from its origin along its baseline and upward, both a height long.
  void TextLine(const Placement& at, const AcGePoint3d& origin, const AcGeVector3d& along,
                const AcGeVector3d& upward, double width, double descent, double ascent,
                const std::string& utf8) {
    arxi::TextFigure f;
    Project(at, origin, f.x, f.y);
    view_.ApplyVector(at.Vector(along), f.ax, f.ay);
    view_.ApplyVector(at.Vector(upward), f.bx, f.by);
    f.left = 0;
    f.width = width;
    f.descent = descent;
    f.ascent = ascent;
    f.utf8 = &utf8;
    sink_.Text(f);
  }

  // A multiline text: its lines one under the other, 5/3 of its height apart, placed by its
  // attachment point.
  void MText(const Placement& at, AcDbMText* t) {
    const double size = t->textHeight();
    const std::string all = arxi::ToUtf8(t->text());
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
      const size_t end = all.find('\n', from);
      lines.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end - from));
      if (end == std::string::npos) break;
      from = end + 1;
    }
    const AcGeVector3d dir = t->direction();
    const AcGeVector3d along = dir * size, upward = AcGeVector3d(-dir.y, dir.x, 0) * size;
    if (all.empty() || !(size > 0)) {
      double u, v;
      Project(at, t->location(), u, v);
      sink_.Dot(u, v);
      return;
    }
    const int attach = t->attachment() - 1;
    const int row = attach / 3, column = attach % 3;
    const double spacing = 5.0 / 3.0;
    const double block = 1 + spacing * (static_cast<double>(lines.size()) - 1);  // in heights
    const double first = row == 0 ? 1 : row == 1 ? 1 - block / 2 : 1 - block;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      double descent = 0, ascent = 0;
      const double width = arxi::TextAdvance(lines[i], descent, ascent);
      const double left = column == 0 ? 0 : column == 1 ? -width / 2 : -width;
      const AcGePoint3d origin = t->location() + along * left - upward * (first + spacing * static_cast<double>(i));
      TextLine(at, origin, along, upward, width, descent, ascent, lines[i]);
    }
  }

  void Polyline(const Placement& at, AcDbPolyline* pl) {
    const unsigned n = pl->numVerts();
    const double z = pl->elevation();
    auto vertex = [pl, z](unsigned i) {
      AcGePoint2d v;
      pl->getPointAt(i, v);
      return AcGePoint3d(v.x, v.y, z);
    };
    if (n == 1) {
      double u, v;
      Project(at, vertex(0), u, v);
      sink_.Dot(u, v);
    }
    const unsigned segments = n < 2 ? 0 : pl->isClosed() ? n : n - 1;
    for (unsigned i = 0; i < segments; ++i) {
      const AcGePoint3d a = vertex(i), b = vertex((i + 1) % n);
      double bulge = 0;
      pl->getBulgeAt(i, bulge);
      const double dx = b.x - a.x, dy = b.y - a.y;
      if (bulge == 0 || (dx == 0 && dy == 0)) {
        Segment(at, a, b);
        continue;
      }
      // The arc from a to b whose bulge is the tangent of a quarter of its angle.
      const double k = (1 - bulge * bulge) / (4 * bulge);
      const AcGePoint3d centre((a.x + b.x) / 2 - dy * k, (a.y + b.y) / 2 + dx * k, z);
      const double r = std::hypot(a.x - centre.x, a.y - centre.y);
      Curve(at, centre, AcGeVector3d(r, 0, 0), AcGeVector3d(0, r, 0),
            std::atan2(a.y - centre.y, a.x - centre.x), 4 * std::atan(bulge));
    }
  }

  bool Walk(AcDbEntity* e, const Placement& at, const std::u16string& layer, int colour,
            long trueColour, int depth) {
    if (++pieces_ > kMaxPieces) return true;
    if (!sink_.Entity(e, layer, colour, trueColour)) return true;
    if (AcDbLine* line = AcDbLine::cast(e)) {
      Segment(at, line->startPoint(), line->endPoint());
      return true;
    }
    if (AcDbCircle* circle = AcDbCircle::cast(e)) {
      AcGeVector3d x, y, z;
      if (!arxi::OcsAxes(circle->normal(), x, y, z)) x = AcGeVector3d::kXAxis, y = AcGeVector3d::kYAxis;
      const double r = circle->radius();
      Curve(at, circle->center(), x * r, y * r, 0, 2 * kPi);
      return true;
    }
    if (AcDbArc* arc = AcDbArc::cast(e)) {
      AcGeVector3d x, y, z;
      if (!arxi::OcsAxes(arc->normal(), x, y, z)) x = AcGeVector3d::kXAxis, y = AcGeVector3d::kYAxis;
      const double r = arc->radius();
      double sweep = std::fmod(arc->endAngle() - arc->startAngle(), 2 * kPi);
      if (sweep <= 0) sweep += 2 * kPi;
      Curve(at, arc->center(), x * r, y * r, arc->startAngle(), sweep);
      return true;
    }
    if (AcDbPoint* point = AcDbPoint::cast(e)) {
      double u, v;
      Project(at, point->position(), u, v);
      sink_.Dot(u, v);
      return true;
    }
    if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
      Polyline(at, pl);
      return true;
    }
    if (AcDbText* text = AcDbText::cast(e)) {
      Text(at, text);
      return true;
    }
    if (AcDbMText* mtext = AcDbMText::cast(e)) {
      MText(at, mtext);
      return true;
    }
    if (AcDbBlockReference* ref = AcDbBlockReference::cast(e)) {
      AcDbBlockTableRecord* block = depth < kMaxDepth ? BlockOf(ref) : nullptr;
      bool any = false;
      if (block) {
        const Placement inner = at.Then(PlacementOf(ref, block->origin()));
        for (AcDbObjectId id : ArxDb::Entities(block)) {
          AcDbEntity* part = arxi::LiveEntity(id);
          if (!part || part == e) continue;
          // Layer 0 and colour by block take the reference's.
          const std::u16string& own = ArxDb::Layer(part);
          const std::u16string& partLayer = own == u"0" ? layer : own;
          int partColour = part->colorIndex();
          long partTrue = ArxDb::Data(part).trueColour;
          if (partColour == AcDb::kByBlock) partColour = colour, partTrue = trueColour;
          else if (partColour == AcDb::kByLayer && own == u"0") partColour = colour, partTrue = trueColour;
          if (Walk(part, inner, partLayer, partColour, partTrue, depth + 1)) any = true;
        }
      }
      // A reference to a block that is missing or empty still shows where it is.
      if (!any) {
        double u, v;
        Project(at, ref->position(), u, v);
        sink_.Dot(u, v);
      }
      return true;
    }
    return false;
  }

  const arxi::Projection& view_;
  arxi::FigureSink& sink_;
  size_t pieces_ = 0;
};

// The box of the figures.
class BoxSink : public arxi::FigureSink {
 public:
  explicit BoxSink(arxi::Extents& box) : box_(box) {}
  void Segment(double x0, double y0, double x1, double y1) override {
    Add(x0, y0);
    Add(x1, y1);
  }
  void Dot(double x, double y) override { Add(x, y); }
  void Curve(double cx, double cy, double ux, double uy, double vx, double vy, double start,
             double sweep) override {
    auto at = [&](double t) { Add(cx + ux * std::cos(t) + vx * std::sin(t), cy + uy * std::cos(t) + vy * std::sin(t)); };
    at(start);
    at(start + sweep);
    if (std::fabs(sweep) >= 2 * kPi) {
      const double rx = std::hypot(ux, vx), ry = std::hypot(uy, vy);
      Add(cx - rx, cy - ry);
      Add(cx + rx, cy + ry);
      return;
    }
    // The extremes in x and y where the curve passes them.
    const double lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    for (double base : {std::atan2(vx, ux), std::atan2(vy, uy)})
      for (int k = -3; k <= 3; ++k) {
        const double t = base + k * kPi;
        if (t >= lo && t <= hi) at(t);
      }
  }
  void Text(const arxi::TextFigure& t) override {
    for (double s : {t.left, t.left + t.width})
      for (double h : {-t.descent, t.ascent}) Add(t.x + s * t.ax + h * t.bx, t.y + s * t.ay + h * t.by);
  }

 private:
  void Add(double x, double y) {
    if (Finite(x) && Finite(y)) box_.Add(x, y);
  }
  arxi::Extents& box_;
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Whether the angle lies on the arc from start over sweep.
bool OnArc(double start, double sweep, double angle) {
  double delta = sweep >= 0 ? angle - start : start - angle;
  delta = std::fmod(delta, 2 * kPi);
  if (delta < 0) delta += 2 * kPi;
  return delta <= std::fabs(sweep);
}

// The distance of the figures from a point.
class DistanceSink : public arxi::FigureSink {
 public:
  DistanceSink(double u, double v, double unitsPerPixel) : u_(u), v_(v), pixel_(unitsPerPixel) {}
  double best = HUGE_VAL;

  void Segment(double x0, double y0, double x1, double y1) override {
    Take(SegmentDistance(u_, v_, x0, y0, x1, y1));
  }
  void Dot(double x, double y) override { Take(std::hypot(u_ - x, v_ - y)); }
  void Curve(double cx, double cy, double ux, double uy, double vx, double vy, double start,
             double sweep) override {
    const double ru = std::hypot(ux, uy), rv = std::hypot(vx, vy);
    const bool circular = std::fabs(ru - rv) <= 1e-9 * ru && std::fabs(ux * vx + uy * vy) <= 1e-9 * ru * rv;
    if (circular && ru > 0) {
      // A circle as the view sees it: exact.
      const double det = ux * vy - uy * vx;
      const double angle = std::atan2(v_ - cy, u_ - cx) - std::atan2(uy, ux);
      const double t = det >= 0 ? angle : -angle;
      if (std::fabs(sweep) >= 2 * kPi || OnArc(start, sweep, t)) {
        Take(std::fabs(std::hypot(u_ - cx, v_ - cy) - ru));
        return;
      }
      Take(std::hypot(u_ - (cx + ux * std::cos(start) + vx * std::sin(start)),
                      v_ - (cy + uy * std::cos(start) + vy * std::sin(start))));
      const double end = start + sweep;
      Take(std::hypot(u_ - (cx + ux * std::cos(end) + vx * std::sin(end)),
                      v_ - (cy + uy * std::cos(end) + vy * std::sin(end))));
      return;
    }
    // An ellipse (a circle seen at a slant) or an edge-on circle: chords within a fraction of a
    // pixel of the curve.
    const double reach = ru + rv;
    if (!(reach > 0) || !Finite(reach)) {
      Dot(cx, cy);
      return;
    }
    const double tolerance = std::max(pixel_ * 0.1, reach * 1e-9);
    const double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / reach));
    const int n = std::min(20000, std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6)))));
    double px = cx + ux * std::cos(start) + vx * std::sin(start);
    double py = cy + uy * std::cos(start) + vy * std::sin(start);
    for (int i = 1; i <= n; ++i) {
      const double t = start + sweep * i / n;
      const double qx = cx + ux * std::cos(t) + vx * std::sin(t), qy = cy + uy * std::cos(t) + vy * std::sin(t);
      Take(SegmentDistance(u_, v_, px, py, qx, qy));
      px = qx;
      py = qy;
    }
  }
  void Text(const arxi::TextFigure& t) override {
    // Inside the text's box is on the text; outside, the distance to the box's edges.
    const double det = t.ax * t.by - t.ay * t.bx;
    if (std::fabs(det) > 0) {
      const double dx = u_ - t.x, dy = v_ - t.y;
      const double s = (dx * t.by - dy * t.bx) / det, h = (t.ax * dy - t.ay * dx) / det;
      if (s >= t.left && s <= t.left + t.width && h >= -t.descent && h <= t.ascent) {
        Take(0);
        return;
      }
    }
    double corners[4][2];
    int i = 0;
    for (double s : {t.left, t.left + t.width})
      for (double h : {-t.descent, t.ascent}) {
        corners[i][0] = t.x + s * t.ax + h * t.bx;
        corners[i][1] = t.y + s * t.ay + h * t.by;
        ++i;
      }
    const int order[5] = {0, 1, 3, 2, 0};
    for (int k = 0; k < 4; ++k)
      Take(SegmentDistance(u_, v_, corners[order[k]][0], corners[order[k]][1], corners[order[k + 1]][0],
                           corners[order[k + 1]][1]));
  }

 private:
  void Take(double d) {
    if (d < best) best = d;
  }
  double u_, v_, pixel_;
};

AcGePoint3d PolylineMiddle(AcDbPolyline* pl) {
  struct Piece {
    AcGePoint2d a, b;
    double bulge, length;
  };
  std::vector<Piece> pieces;
  const unsigned n = pl->numVerts();
  const unsigned segments = n < 2 ? 0 : pl->isClosed() ? n : n - 1;
  double total = 0;
  for (unsigned i = 0; i < segments; ++i) {
    Piece p;
    pl->getPointAt(i, p.a);
    pl->getPointAt((i + 1) % n, p.b);
    pl->getBulgeAt(i, p.bulge);
    const double chord = p.a.distanceTo(p.b);
    if (p.bulge != 0 && chord > 0) {
      const double angle = 4 * std::atan(p.bulge);
      p.length = std::fabs(chord / 2 / std::sin(angle / 2) * angle);
    } else {
      p.length = chord;
    }
    total += p.length;
    pieces.push_back(p);
  }
  if (pieces.empty()) {
    AcGePoint2d v;
    if (n > 0) pl->getPointAt(0, v);
    return AcGePoint3d(v.x, v.y, pl->elevation());
  }
  double left = total / 2;
  for (const Piece& p : pieces) {
    if (p.length < left && &p != &pieces.back()) {
      left -= p.length;
      continue;
    }
    const double f = p.length > 0 ? std::min(1.0, left / p.length) : 0.0;
    const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y;
    if (p.bulge != 0 && (dx != 0 || dy != 0)) {
      const double k = (1 - p.bulge * p.bulge) / (4 * p.bulge);
      const double cx = (p.a.x + p.b.x) / 2 - dy * k, cy = (p.a.y + p.b.y) / 2 + dx * k;
      const double r = std::hypot(p.a.x - cx, p.a.y - cy);
      const double angle = std::atan2(p.a.y - cy, p.a.x - cx) + f * 4 * std::atan(p.bulge);
      return AcGePoint3d(cx + r * std::cos(angle), cy + r * std::sin(angle), pl->elevation());
    }
    return AcGePoint3d(p.a.x + f * dx, p.a.y + f * dy, pl->elevation());
  }
  return AcGePoint3d(0, 0, pl->elevation());
}

}  // namespace

namespace arxi {

const std::vector<AcDbObjectId>* ModelSpaceEntities(AcDbDatabase* db) {
  if (!db) return nullptr;
  AcDbStub* stub = ArxDb::Stub(db->currentSpaceId());
  if (!stub || !arxi::IsLiveStub(stub) || stub->gone) return nullptr;
  AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(stub->object);
  return space ? &ArxDb::Entities(space) : nullptr;
}

bool ParseViewKind(const std::u16string& name, ViewKind& kind) {
  const std::u16string n = Upper(name);
  if (n == u"TOP" || n == u"PLAN") kind = ViewKind::kTop;
  else if (n == u"FRONT") kind = ViewKind::kFront;
  else if (n == u"SIDE" || n == u"RIGHT") kind = ViewKind::kSide;
  else if (n == u"ISO" || n == u"ISOMETRIC" || n == u"SEISO") kind = ViewKind::kIso;
  else return false;
  return true;
}

const char* ViewKindName(ViewKind kind) {
  switch (kind) {
    case ViewKind::kTop: return "top";
    case ViewKind::kFront: return "front";
    case ViewKind::kSide: return "side";
    case ViewKind::kIso: return "iso";
  }
  return "top";
}

Projection Projection::Of(ViewKind kind) {
  Projection p;
  switch (kind) {
    case ViewKind::kTop: break;
    case ViewKind::kFront:
      p.right = AcGeVector3d(1, 0, 0);
      p.up = AcGeVector3d(0, 0, 1);
      break;
    case ViewKind::kSide:
      p.right = AcGeVector3d(0, 1, 0);
      p.up = AcGeVector3d(0, 0, 1);
      break;
    case ViewKind::kIso: {
      // Seen from the south-east, above: the eye along (1, -1, 1).
      const double a = 1 / std::sqrt(2.0), b = 1 / std::sqrt(6.0);
      p.right = AcGeVector3d(a, a, 0);
      p.up = AcGeVector3d(-b, b, 2 * b);
      break;
    }
  }
  return p;
}

AcGePoint3d Projection::Unproject(double u, double v) const {
  // The eye's direction completes right and up.
  const AcGeVector3d eye(right.y * up.z - right.z * up.y, right.z * up.x - right.x * up.z,
                         right.x * up.y - right.y * up.x);
  const AcGeVector3d onPlane = right * u + up * v;
  double t = 0;
  if (std::fabs(eye.z) > 1e-12) t = -onPlane.z / eye.z;
  const AcGeVector3d w = onPlane + eye * t;
  return AcGePoint3d(w.x, w.y, w.z);
}

void Extents::Add(double x, double y) {
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

void Extents::Add(const Extents& other) {
  if (other.empty) return;
  Add(other.minX, other.minY);
  Add(other.maxX, other.maxY);
}

AcDbEntity* LiveEntity(AcDbObjectId id) {
  if (!id.isValid()) return nullptr;
  AcDbStub* stub = ArxDb::Stub(id);
  if (stub->gone || !stub->object || ArxDb::Data(stub->object).erased) return nullptr;
  return AcDbEntity::cast(stub->object);
}

bool Figures(AcDbEntity* entity, const Projection& view, FigureSink& sink) {
  if (!entity) return false;
  Walker walker(view, sink);
  return walker.Walk(entity);
}

Extents EntityExtents(AcDbEntity* entity, const Projection& view) {
  Extents box;
  BoxSink sink(box);
  Figures(entity, view, sink);
  return box;
}

Extents DrawingExtents(AcDbDatabase* db, const Projection& view) {
  Extents box;
  const std::vector<AcDbObjectId>* space = ModelSpaceEntities(db);
  if (!space) return box;
  BoxSink sink(box);
  std::map<std::u16string, bool> shown;
  for (AcDbObjectId id : *space) {
    AcDbEntity* e = LiveEntity(id);
    if (!e) continue;
    const std::u16string& layer = ArxDb::Layer(e);
    auto known = shown.find(layer);
    if (known == shown.end()) known = shown.emplace(layer, LookOfLayer(db, layer).shown).first;
    if (known->second) Figures(e, view, sink);
  }
  return box;
}

double ViewDistance(AcDbEntity* entity, const Projection& view, double u, double v,
                    double unitsPerPixel) {
  DistanceSink sink(u, v, unitsPerPixel);
  Figures(entity, view, sink);
  return sink.best;
}

AcGePoint3d MiddleOf(AcDbEntity* e) {
  if (AcDbLine* line = AcDbLine::cast(e)) {
    const AcGePoint3d s = line->startPoint(), t = line->endPoint();
    return AcGePoint3d((s.x + t.x) / 2, (s.y + t.y) / 2, (s.z + t.z) / 2);
  }
  if (AcDbCircle* circle = AcDbCircle::cast(e)) return circle->center();
  if (AcDbArc* arc = AcDbArc::cast(e)) {
    AcGeVector3d x, y, z;
    if (!OcsAxes(arc->normal(), x, y, z)) x = AcGeVector3d::kXAxis, y = AcGeVector3d::kYAxis;
    double sweep = std::fmod(arc->endAngle() - arc->startAngle(), 2 * kPi);
    if (sweep <= 0) sweep += 2 * kPi;
    const double t = arc->startAngle() + sweep / 2;
    return arc->center() + x * (arc->radius() * std::cos(t)) + y * (arc->radius() * std::sin(t));
  }
  if (AcDbPoint* point = AcDbPoint::cast(e)) return point->position();
  if (AcDbText* text = AcDbText::cast(e)) return text->position();
  if (AcDbMText* mtext = AcDbMText::cast(e)) return mtext->location();
  if (AcDbBlockReference* ref = AcDbBlockReference::cast(e)) return ref->position();
  if (AcDbPolyline* pl = AcDbPolyline::cast(e)) return PolylineMiddle(pl);
  return AcGePoint3d(0, 0, 0);
}

LayerLook LookOfLayer(AcDbDatabase* db, const std::u16string& name) {
  LayerLook look;
  if (!db) return look;
  AcDbStub* tableStub = ArxDb::Stub(db->layerTableId());
  AcDbSymbolTable* table =
      tableStub && IsLiveStub(tableStub) ? AcDbSymbolTable::cast(tableStub->object) : nullptr;
  AcDbObjectId id;
  if (!table || table->getAt(name.c_str(), id) != Acad::eOk || !id.isValid()) return look;
  AcDbLayerTableRecord* record = AcDbLayerTableRecord::cast(ArxDb::Stub(id)->object);
  if (!record) return look;
  look.colour = record->colorIndex();
  look.trueColour = ArxDb::Data(record).trueColour;
  look.shown = !record->isOff() && !record->isFrozen();
  return look;
}

}  // namespace arxi

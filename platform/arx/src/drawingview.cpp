// The drawing code. Entities become pixel figures first (clipped in double precision, since
// cairo's fixed-point coordinates wrap far outside the picture), collected by colour, and each
// colour is stroked once: a drawing of many entities costs about what its lines cost.
#include "drawingview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dbinternal.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kMargin = 8;  // pixels outside the picture still drawn, for line caps and dots
const double kDotRadius = 1.5;

bool Finite(double v) { return std::isfinite(v); }

// ---- Colours

void Hsv(double h, double s, double v, double rgb[3]) {
  const double c = v * s;
  const double hp = std::fmod(h / 60.0, 6.0);
  const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (hp < 1) r = c, g = x;
  else if (hp < 2) r = x, g = c;
  else if (hp < 3) g = c, b = x;
  else if (hp < 4) g = x, b = c;
  else if (hp < 5) r = x, b = c;
  else r = c, b = x;
  const double m = v - c;
  rgb[0] = r + m;
  rgb[1] = g + m;
  rgb[2] = b + m;
}

// ---- Pixel figures of one colour

struct Figures {
  std::vector<double> segments;  // x0 y0 x1 y1 ...
  std::vector<double> dots;      // x y ...
  struct Curve {
    double cx, cy, ux, uy, vx, vy, start, sweep;  // centre + u cos t + v sin t
  };
  std::vector<Curve> curves;
  struct Label {
    double x, y, size, angle;
    std::string utf8;
  };
  std::vector<Label> labels;
  bool Empty() const {
    return segments.empty() && dots.empty() && curves.empty() && labels.empty();
  }
};

// Liang-Barsky clipping of a segment to the rectangle.
bool Clip(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
          double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  return true;
}

class Painter {
 public:
  Painter(const arxi::ViewFrame& view) : view_(view) {
    left_ = -kMargin;
    top_ = -kMargin;
    right_ = view.width + kMargin;
    bottom_ = view.height + kMargin;
  }

  void Segment(Figures& f, double x0, double y0, double x1, double y1) {
    double a, b, c, d;
    view_.ToPixel(x0, y0, a, b);
    view_.ToPixel(x1, y1, c, d);
    if (!Finite(a) || !Finite(b) || !Finite(c) || !Finite(d)) return;
    if (!Clip(a, b, c, d, left_, top_, right_, bottom_)) return;
    f.segments.insert(f.segments.end(), {a, b, c, d});
  }

  void Dot(Figures& f, double x, double y) {
    double px, py;
    view_.ToPixel(x, y, px, py);
    if (px < left_ || px > right_ || py < top_ || py > bottom_) return;
    f.dots.insert(f.dots.end(), {px, py});
  }

  // An arc of centre + u cos t + v sin t (world vectors), t from start over sweep (radians).
  void Curve(Figures& f, double cx, double cy, double ux, double uy, double vx, double vy,
             double start, double sweep) {
    const double s = 1 / view_.unitsPerPixel;
    double pcx, pcy;
    view_.ToPixel(cx, cy, pcx, pcy);
    // On the picture y points down.
    const double pux = ux * s, puy = -uy * s, pvx = vx * s, pvy = -vy * s;
    const double reach = std::hypot(pux, puy) + std::hypot(pvx, pvy);
    if (!Finite(pcx) || !Finite(pcy) || !Finite(reach)) return;
    if (pcx + reach < left_ || pcx - reach > right_ || pcy + reach < top_ || pcy - reach > bottom_)
      return;
    if (reach < 1) {
      f.dots.insert(f.dots.end(), {pcx, pcy});
      return;
    }
    const double det = pux * pvy - puy * pvx;
    const double area = std::fabs(det);
    if (reach < 1e4 && area > 1e-3 * reach * reach) {
      f.curves.push_back({pcx, pcy, pux, puy, pvx, pvy, start, sweep});
      return;
    }
    // Too flat for an affine arc, or too large for cairo's coordinates: short segments, only
    // over the part of a large circle that can be seen.
    double from = start, span = sweep;
    const double r = std::hypot(pux, puy);
    const bool circular = std::fabs(r - std::hypot(pvx, pvy)) < 1e-9 * r &&
                          std::fabs(pux * pvx + puy * pvy) < 1e-9 * r * r;
    if (reach >= 1e4 && circular) {
      if (!VisibleRange(pcx, pcy, pux, puy, det, from, span)) return;
    }
    const double step = reach >= 1e4 ? std::sqrt(1.0 / reach) : kPi / 64;
    const int n = std::min(20000, std::max(8, static_cast<int>(std::ceil(std::fabs(span) / step))));
    double px = 0, py = 0;
    for (int i = 0; i <= n; ++i) {
      const double t = from + span * i / n;
      const double qx = pcx + pux * std::cos(t) + pvx * std::sin(t);
      const double qy = pcy + puy * std::cos(t) + pvy * std::sin(t);
      if (i > 0) {
        double a = px, b = py, c = qx, d = qy;
        if (Clip(a, b, c, d, left_, top_, right_, bottom_))
          f.segments.insert(f.segments.end(), {a, b, c, d});
      }
      px = qx;
      py = qy;
    }
  }

  void Label(Figures& f, double x, double y, double height, double rotation,
             const std::u16string& text) {
    double px, py;
    view_.ToPixel(x, y, px, py);
    const double size = height / view_.unitsPerPixel;
    if (!Finite(px) || !Finite(py) || !(size >= 1) || size > 2e4 || text.empty()) return;
    const double length = size * static_cast<double>(text.size());
    if (px + length < left_ || px - length > right_ || py + length < top_ || py - length > bottom_)
      return;
    f.labels.push_back({px, py, size, -rotation, arxi::ToUtf8(text)});
  }

 private:
  // The parameter range of a circle (centre and axes in pixels, far larger than the picture)
  // whose points can fall in the picture, within [from, from + span].
  bool VisibleRange(double cx, double cy, double ux, double uy, double det, double& from,
                    double& span) {
    const double corners[4][2] = {{left_, top_}, {right_, top_}, {right_, bottom_}, {left_, bottom_}};
    const double middle = std::atan2((top_ + bottom_) / 2 - cy, (left_ + right_) / 2 - cx);
    double low = HUGE_VAL, high = -HUGE_VAL;
    bool inside = cx >= left_ && cx <= right_ && cy >= top_ && cy <= bottom_;
    if (inside) return false;  // the picture lies wholly inside the circle
    for (const auto& corner : corners) {
      double a = std::atan2(corner[1] - cy, corner[0] - cx) - middle;
      while (a > kPi) a -= 2 * kPi;
      while (a < -kPi) a += 2 * kPi;
      low = std::min(low, a);
      high = std::max(high, a);
    }
    // Picture angles to the circle's parameter: t = angle - angle of u, mirrored when u, v turn
    // the other way.
    const double base = std::atan2(uy, ux);
    const double sign = det > 0 ? 1 : -1;
    double t0 = sign * (middle + low - base), t1 = sign * (middle + high - base);
    if (t0 > t1) std::swap(t0, t1);
    // A whole circle: all that can be seen. An arc: the turn of the seen range that overlaps it
    // most (the seen range spans less than half a turn).
    const double lo = std::min(from, from + span), hi = std::max(from, from + span);
    if (hi - lo < 2 * kPi) {
      const double turn = std::floor(((lo + hi) / 2 - (t0 + t1) / 2) / (2 * kPi) + 0.5) * 2 * kPi;
      double best = 0, bestFrom = 0, bestTo = 0;
      for (int k = -1; k <= 1; ++k) {
        const double a = std::max(t0 + turn + k * 2 * kPi, lo), b = std::min(t1 + turn + k * 2 * kPi, hi);
        if (b - a > best) best = b - a, bestFrom = a, bestTo = b;
      }
      if (!(best > 0)) return false;
      t0 = bestFrom;
      t1 = bestTo;
    }
    from = t0;
    span = t1 - t0;
    return true;
  }

  const arxi::ViewFrame& view_;
  double left_, top_, right_, bottom_;
};

// ---- Entities

AcDbEntity* LiveEntity(AcDbObjectId id) {
  if (!id.isValid()) return nullptr;
  AcDbStub* stub = ArxDb::Stub(id);
  if (stub->gone || !stub->object || ArxDb::Data(stub->object).erased) return nullptr;
  return AcDbEntity::cast(stub->object);
}

const std::vector<AcDbObjectId>* ModelSpace(AcDbDatabase* db) {
  if (!db) return nullptr;
  AcDbStub* stub = ArxDb::Stub(db->currentSpaceId());
  if (!stub || !arxi::IsLiveStub(stub) || stub->gone) return nullptr;
  AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(stub->object);
  return space ? &ArxDb::Entities(space) : nullptr;
}

double GroupReal(const DxfGroups& groups, int code, double fallback) {
  for (const DxfGroup& g : groups)
    if (g.code == code) {
      char* end = nullptr;
      const double v = std::strtod(g.value.c_str(), &end);
      if (end != g.value.c_str() && Finite(v)) return v;
    }
  return fallback;
}

// An ARC kept as read: centre (in its plane), radius, angles in degrees, normal.
bool ArcOfProxy(AcDbProxyEntity* proxy, AcGePoint3d& centre, AcGeVector3d& xAxis,
                AcGeVector3d& yAxis, double& radius, double& start, double& sweep) {
  const DxfGroups& g = ArxDb::Data(proxy).classExtras;
  radius = GroupReal(g, 40, -1);
  if (!(radius > 0)) return false;
  const AcGeVector3d normal(GroupReal(g, 210, 0), GroupReal(g, 220, 0), GroupReal(g, 230, 1));
  AcGeVector3d z;
  if (!arxi::OcsAxes(normal, xAxis, yAxis, z)) return false;
  const AcGePoint3d own(GroupReal(g, 10, 0), GroupReal(g, 20, 0), GroupReal(g, 30, 0));
  if (!arxi::OcsToWcs(own, normal, centre)) return false;
  start = GroupReal(g, 50, 0) * kPi / 180;
  double end = GroupReal(g, 51, 360) * kPi / 180;
  while (end <= start) end += 2 * kPi;
  sweep = end - start;
  return true;
}

// Walks the figures of an entity in world coordinates; false for a type that is not drawn.
template <typename Sink>
bool Figure(AcDbEntity* e, Sink& sink) {
  if (AcDbLine* line = AcDbLine::cast(e)) {
    const AcGePoint3d s = line->startPoint(), t = line->endPoint();
    if (s.x == t.x && s.y == t.y)
      sink.Dot(s.x, s.y);
    else
      sink.Segment(s.x, s.y, t.x, t.y);
    return true;
  }
  if (AcDbCircle* circle = AcDbCircle::cast(e)) {
    const AcGePoint3d c = circle->center();
    const double r = circle->radius();
    AcGeVector3d x, y, z;
    if (!arxi::OcsAxes(circle->normal(), x, y, z)) x = AcGeVector3d::kXAxis, y = AcGeVector3d::kYAxis;
    sink.Curve(c.x, c.y, r * x.x, r * x.y, r * y.x, r * y.y, 0, 2 * kPi);
    return true;
  }
  if (AcDbPoint* point = AcDbPoint::cast(e)) {
    const AcGePoint3d p = point->position();
    sink.Dot(p.x, p.y);
    return true;
  }
  if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
    const unsigned n = pl->numVerts();
    if (n == 1) {
      AcGePoint2d v;
      pl->getPointAt(0, v);
      sink.Dot(v.x, v.y);
    }
    const unsigned segments = n < 2 ? 0 : pl->isClosed() ? n : n - 1;
    for (unsigned i = 0; i < segments; ++i) {
      AcGePoint2d a, b;
      double bulge = 0;
      pl->getPointAt(i, a);
      pl->getPointAt((i + 1) % n, b);
      pl->getBulgeAt(i, bulge);
      const double dx = b.x - a.x, dy = b.y - a.y;
      if (bulge == 0 || (dx == 0 && dy == 0)) {
        sink.Segment(a.x, a.y, b.x, b.y);
        continue;
      }
      const double k = (1 - bulge * bulge) / (4 * bulge);
      const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
      const double r = std::hypot(a.x - cx, a.y - cy);
      sink.Curve(cx, cy, r, 0, 0, r, std::atan2(a.y - cy, a.x - cx), 4 * std::atan(bulge));
    }
    return true;
  }
  if (AcDbText* text = AcDbText::cast(e)) {
    const AcGePoint3d p = text->position();
    sink.Label(p.x, p.y, text->height(), text->rotation(), text->textStringConst());
    return true;
  }
  if (AcDbBlockReference* ref = AcDbBlockReference::cast(e)) {
    // The block's own entities are kept as the file holds them; its insertion point shows.
    const AcGePoint3d p = ref->position();
    sink.Dot(p.x, p.y);
    return true;
  }
  if (AcDbProxyEntity* proxy = AcDbProxyEntity::cast(e)) {
    if (arxi::Wide(proxy->originalDxfName()) != u"ARC") return false;
    AcGePoint3d c;
    AcGeVector3d x, y;
    double r, start, sweep;
    if (!ArcOfProxy(proxy, c, x, y, r, start, sweep)) return false;
    sink.Curve(c.x, c.y, r * x.x, r * x.y, r * y.x, r * y.y, start, sweep);
    return true;
  }
  return false;
}

// The world box of the figures (arcs by their whole circle's box, texts by their position).
struct BoxSink {
  arxi::Extents& box;
  void Segment(double x0, double y0, double x1, double y1) {
    Add(x0, y0);
    Add(x1, y1);
  }
  void Dot(double x, double y) { Add(x, y); }
  void Curve(double cx, double cy, double ux, double uy, double vx, double vy, double, double) {
    const double rx = std::hypot(ux, vx), ry = std::hypot(uy, vy);
    Add(cx - rx, cy - ry);
    Add(cx + rx, cy + ry);
  }
  void Label(double x, double y, double, double, const ACHAR*) { Add(x, y); }
  void Add(double x, double y) {
    if (Finite(x) && Finite(y)) box.Add(x, y);
  }
};

struct PaintSink {
  Painter& painter;
  Figures* figures;
  void Segment(double x0, double y0, double x1, double y1) {
    painter.Segment(*figures, x0, y0, x1, y1);
  }
  void Dot(double x, double y) { painter.Dot(*figures, x, y); }
  void Curve(double cx, double cy, double ux, double uy, double vx, double vy, double start,
             double sweep) {
    painter.Curve(*figures, cx, cy, ux, uy, vx, vy, start, sweep);
  }
  void Label(double x, double y, double height, double rotation, const ACHAR* text) {
    painter.Label(*figures, x, y, height, rotation, arxi::Wide(text));
  }
};

// Layer colours and visibility, looked up once per layer name.
struct LayerLook {
  int colour = 7;
  bool shown = true;
};

LayerLook LookOfLayer(AcDbDatabase* db, const std::u16string& name) {
  LayerLook look;
  AcDbObjectId id;
  AcDbStub* tableStub = ArxDb::Stub(db->layerTableId());
  AcDbSymbolTable* table =
      tableStub && arxi::IsLiveStub(tableStub) ? AcDbSymbolTable::cast(tableStub->object) : nullptr;
  if (!table || table->getAt(name.c_str(), id) != Acad::eOk || !id.isValid()) return look;
  AcDbObject* record = ArxDb::Stub(id)->object;
  if (!record) return look;
  for (const DxfGroups* groups : {&ArxDb::Data(record).classExtras, &ArxDb::Data(record).entityExtras}) {
    for (const DxfGroup& g : *groups) {
      const long v = std::strtol(g.value.c_str(), nullptr, 10);
      if (g.code == 62) {
        // A negative colour turns the layer off.
        if (v < 0) look.shown = false;
        const long c = std::labs(v);
        if (c >= 1 && c <= 255) look.colour = static_cast<int>(c);
      } else if (g.code == 70 && (v & 1)) {
        look.shown = false;  // frozen
      }
    }
  }
  return look;
}

// Cairo's stroker costs more than linearly in the figures of one path, so paths are stroked in
// pieces of this many figures; short pieces are the fastest (bench/drawing_bench tries 16-64).
const size_t kStrokeBatch = 16;

void StrokeFigures(cairo_t* cr, const Figures& f, double width) {
  cairo_set_line_width(cr, width);
  const std::vector<double>& s = f.segments;
  for (size_t i = 0; i + 3 < s.size(); i += 4) {
    cairo_move_to(cr, s[i], s[i + 1]);
    cairo_line_to(cr, s[i + 2], s[i + 3]);
    if ((i / 4 + 1) % kStrokeBatch == 0) cairo_stroke(cr);
  }
  for (const Figures::Curve& c : f.curves) {
    cairo_matrix_t saved, m;
    cairo_get_matrix(cr, &saved);
    cairo_matrix_init(&m, c.ux, c.uy, c.vx, c.vy, c.cx, c.cy);
    cairo_transform(cr, &m);
    cairo_new_sub_path(cr);
    if (c.sweep >= 0)
      cairo_arc(cr, 0, 0, 1, c.start, c.start + c.sweep);
    else
      cairo_arc_negative(cr, 0, 0, 1, c.start, c.start + c.sweep);
    cairo_set_matrix(cr, &saved);
    if (&c != &f.curves.back() && (&c - f.curves.data() + 1) % kStrokeBatch == 0) cairo_stroke(cr);
  }
  cairo_stroke(cr);
  for (size_t i = 0; i + 1 < f.dots.size(); i += 2) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, f.dots[i], f.dots[i + 1], kDotRadius * width, 0, 2 * kPi);
  }
  cairo_fill(cr);
  if (!f.labels.empty()) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const Figures::Label& l : f.labels) {
      cairo_save(cr);
      cairo_translate(cr, l.x, l.y);
      cairo_rotate(cr, l.angle);
      cairo_set_font_size(cr, l.size);
      cairo_move_to(cr, 0, 0);
      cairo_show_text(cr, l.utf8.c_str());
      cairo_restore(cr);
    }
  }
}

}  // namespace

namespace arxi {

void ViewFrame::ToPixel(double x, double y, double& px, double& py) const {
  px = (x - centreX) / unitsPerPixel + width / 2.0;
  py = height / 2.0 - (y - centreY) / unitsPerPixel;
}

void ViewFrame::ToWorld(double px, double py, double& x, double& y) const {
  x = centreX + (px - width / 2.0) * unitsPerPixel;
  y = centreY + (height / 2.0 - py) * unitsPerPixel;
}

void ViewFrame::ZoomAt(double px, double py, double factor) {
  if (!(factor > 0) || !Finite(factor)) return;
  double x, y;
  ToWorld(px, py, x, y);
  const double upp = unitsPerPixel / factor;
  if (!(upp > 0) || !Finite(upp) || upp < 1e-300 || upp > 1e300) return;
  unitsPerPixel = upp;
  // The same world point under the pixel again.
  centreX = x - (px - width / 2.0) * unitsPerPixel;
  centreY = y - (height / 2.0 - py) * unitsPerPixel;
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

Extents DrawingExtents(AcDbDatabase* db) {
  Extents box;
  const std::vector<AcDbObjectId>* space = ModelSpace(db);
  if (!space) return box;
  BoxSink sink{box};
  for (AcDbObjectId id : *space)
    if (AcDbEntity* e = LiveEntity(id)) Figure(e, sink);
  return box;
}

ViewFrame ExtentsView(const Extents& extents, int width, int height) {
  ViewFrame view;
  view.width = std::max(1, width);
  view.height = std::max(1, height);
  if (extents.empty) {
    view.unitsPerPixel = 100.0 / std::min(view.width, view.height);
    return view;
  }
  // Halves first, so that a box from -1e308 to 1e308 does not overflow.
  view.centreX = extents.minX / 2 + extents.maxX / 2;
  view.centreY = extents.minY / 2 + extents.maxY / 2;
  const double halfW = extents.maxX / 2 - extents.minX / 2;
  const double halfH = extents.maxY / 2 - extents.minY / 2;
  // 5 % of the picture stays free around the drawing.
  const double usableW = view.width * 0.45, usableH = view.height * 0.45;
  double upp = std::max(halfW / usableW, halfH / usableH);
  const double magnitude = std::max(std::fabs(view.centreX), std::fabs(view.centreY));
  // Too small to tell apart from a point at these figures: a span of 100 units.
  if (!(upp > magnitude * 1e-12) || upp == 0)
    upp = std::max(100.0, magnitude * 1e-9) / std::min(view.width, view.height);
  view.unitsPerPixel = upp;
  return view;
}

size_t DrawCounts::SkippedTotal() const {
  size_t total = 0;
  for (const auto& type : skipped) total += type.second;
  return total;
}

std::u16string SkippedSentence(const DrawCounts& counts) {
  const size_t total = counts.SkippedTotal();
  if (total == 0) return u"";
  std::u16string sentence = FromUtf8(std::to_string(total)) +
                            (total == 1 ? u" entity was" : u" entities were") + u" not drawn (";
  bool first = true;
  for (const auto& type : counts.skipped) {
    if (!first) sentence += u", ";
    first = false;
    sentence += FromUtf8(std::to_string(type.second)) + u" " + type.first;
  }
  return sentence + u").";
}

void ColourOfIndex(int index, Paper paper, double rgb[3]) {
  static const double kBasic[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
  if (index == 7 || index < 1 || index > 255) {
    const double v = paper == Paper::kWhite ? 0 : 1;
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  if (index < 7) {
    for (int i = 0; i < 3; ++i) rgb[i] = kBasic[index - 1][i];
    return;
  }
  if (index == 8 || index == 9) {
    rgb[0] = rgb[1] = rgb[2] = index == 8 ? 0.5 : 0.75;
    return;
  }
  if (index >= 250) {
    rgb[0] = rgb[1] = rgb[2] = 0.2 + (index - 250) * 0.16;
    return;
  }
  // 10..249: 24 hues in steps of 15 degrees, five shades each, full and half saturation.
  const double hue = ((index - 10) / 10) * 15.0;
  const int shade = (index % 10) / 2;
  static const double kValue[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  Hsv(hue, index % 2 ? 0.5 : 1.0, kValue[shade], rgb);
}

DrawCounts DrawDrawing(cairo_t* cr, AcDbDatabase* db, const ViewFrame& view, Paper paper,
                       const std::vector<AcDbObjectId>& highlighted) {
  DrawCounts counts;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, view.width, view.height);
  cairo_clip(cr);
  if (paper == Paper::kWhite)
    cairo_set_source_rgb(cr, 1, 1, 1);
  else
    cairo_set_source_rgb(cr, 0.13, 0.15, 0.18);
  cairo_paint(cr);

  Painter painter(view);
  std::map<int, Figures> byColour;
  std::map<std::u16string, LayerLook> layers;
  const std::u16string* lastName = nullptr;
  LayerLook lastLook;
  const std::vector<AcDbObjectId>* space = ModelSpace(db);
  if (space) {
    for (AcDbObjectId id : *space) {
      AcDbEntity* e = LiveEntity(id);
      if (!e) continue;
      const std::u16string& layer = ArxDb::Layer(e);
      if (!lastName || *lastName != layer) {
        auto known = layers.find(layer);
        if (known == layers.end()) known = layers.emplace(layer, LookOfLayer(db, layer)).first;
        lastLook = known->second;
        lastName = &known->first;
      }
      if (!lastLook.shown) continue;
      int colour = e->colorIndex();
      if (colour == AcDb::kByLayer) colour = lastLook.colour;
      if (colour < 1 || colour > 255) colour = 7;
      PaintSink sink{painter, &byColour[colour]};
      if (Figure(e, sink)) {
        ++counts.drawn;
      } else {
        AcDbProxyEntity* proxy = AcDbProxyEntity::cast(e);
        ++counts.skipped[proxy ? Wide(proxy->originalDxfName()) : Wide(e->isA()->name())];
      }
    }
  }

  // Points and lines without length are drawn as dots of their own, so the caps can be flat.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& entry : byColour) {
    if (entry.second.Empty()) continue;
    double rgb[3];
    ColourOfIndex(entry.first, paper, rgb);
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    StrokeFigures(cr, entry.second, 1.0);
  }

  // Picked entities: thicker, dashed, in the pick colour, over everything else.
  Figures picked;
  PaintSink pickSink{painter, &picked};
  for (AcDbObjectId id : highlighted)
    if (AcDbEntity* e = LiveEntity(id))
      if (e->database() == db) Figure(e, pickSink);
  if (!picked.Empty()) {
    const double dashes[2] = {8, 4};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_source_rgb(cr, 1.0, 0.55, 0.0);
    StrokeFigures(cr, picked, 3.0);
  }
  cairo_restore(cr);
  return counts;
}

bool WriteDrawingPng(AcDbDatabase* db, const std::string& unixPath, int width, int height,
                     DrawCounts& counts, std::string& error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = std::string("no picture of that size can be made (") +
            cairo_status_to_string(cairo_surface_status(surface)) + ")";
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  counts = DrawDrawing(cr, db, ExtentsView(DrawingExtents(db), width, height), Paper::kWhite, {});
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, unixPath.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("the file cannot be written (") + cairo_status_to_string(status) + ")";
    return false;
  }
  return true;
}

namespace {
std::vector<AcDbObjectId>& Highlight() {
  static std::vector<AcDbObjectId>* ids = new std::vector<AcDbObjectId>;
  return *ids;
}
}  // namespace

const std::vector<AcDbObjectId>& HighlightedEntities() { return Highlight(); }
void SetHighlighted(std::vector<AcDbObjectId> ids) { Highlight() = std::move(ids); }

double& WindowPickScale() {
  static double scale = 0;
  return scale;
}

}  // namespace arxi

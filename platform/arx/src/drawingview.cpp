// The drawing code. Entities become pixel figures first (clipped in double precision, since
// cairo's fixed-point coordinates wrap far outside the picture), collected by colour, and each
// colour is stroked once: a drawing of many entities costs about what its lines cost.
#include "drawingview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dbinternal.h"
#include "geometry.h"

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

struct PixelFigures {
  std::vector<double> segments;  // x0 y0 x1 y1 ...
  std::vector<double> dots;      // x y ...
  struct Curve {
    double cx, cy, ux, uy, vx, vy, start, sweep;  // centre + u cos t + v sin t
  };
  std::vector<Curve> curves;
  struct Label {
    arxi::TextFigure f;  // in pixels
    std::string utf8;
  };
  std::vector<Label> labels;
  // Where a new path starts: the counts of segments and of curves before it.
  std::vector<size_t> segmentBreaks, curveBreaks;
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

  void Segment(PixelFigures& f, double x0, double y0, double x1, double y1) {
    double a, b, c, d;
    view_.ToPixel(x0, y0, a, b);
    view_.ToPixel(x1, y1, c, d);
    if (!Finite(a) || !Finite(b) || !Finite(c) || !Finite(d)) return;
    if (!Clip(a, b, c, d, left_, top_, right_, bottom_)) return;
    f.segments.insert(f.segments.end(), {a, b, c, d});
  }

  void Dot(PixelFigures& f, double x, double y) {
    double px, py;
    view_.ToPixel(x, y, px, py);
    if (px < left_ || px > right_ || py < top_ || py > bottom_) return;
    f.dots.insert(f.dots.end(), {px, py});
  }

  // An arc of centre + u cos t + v sin t (world vectors), t from start over sweep (radians).
  void Curve(PixelFigures& f, double cx, double cy, double ux, double uy, double vx, double vy,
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

  // A text in view coordinates, onto the picture.
  void Text(PixelFigures& f, const arxi::TextFigure& t) {
    const double s = 1 / view_.unitsPerPixel;
    PixelFigures::Label label;
    label.f = t;
    view_.ToPixel(t.x, t.y, label.f.x, label.f.y);
    label.f.ax = t.ax * s, label.f.ay = -t.ay * s, label.f.bx = t.bx * s, label.f.by = -t.by * s;
    const double reach = (std::fabs(t.left) + t.width + t.ascent + t.descent) *
                         (std::hypot(label.f.ax, label.f.ay) + std::hypot(label.f.bx, label.f.by));
    const double px = label.f.x, py = label.f.y;
    if (!Finite(px) || !Finite(py) || !Finite(reach)) return;
    if (px + reach < left_ || px - reach > right_ || py + reach < top_ || py - reach > bottom_) return;
    const double det = label.f.ax * label.f.by - label.f.ay * label.f.bx;
    if (std::fabs(det) < 1.0) {
      // Too small or seen edge on: its baseline.
      Segment(f, t.x + t.left * t.ax, t.y + t.left * t.ay, t.x + (t.left + t.width) * t.ax,
              t.y + (t.left + t.width) * t.ay);
      return;
    }
    label.utf8 = *t.utf8;
    f.labels.push_back(std::move(label));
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

const Adesk::UInt64 kEntitiesPerPath = 16;

// The figures of the entities in pixels, gathered by colour (0xRRGGBB).
class PaintSink : public arxi::FigureSink {
 public:
  PaintSink(AcDbDatabase* db, Painter& painter, arxi::Paper paper, std::map<long, PixelFigures>& byColour)
      : db_(db), painter_(painter), paper_(paper), byColour_(byColour) {}
  // All figures into one list (a highlight), whatever their colours.
  void Into(PixelFigures* only) { only_ = only; }
  size_t shown = 0;

  bool Entity(AcDbEntity* entity, const std::u16string& layer, int colour, long trueColour) override {
    if (!last_ || *last_ != layer) {
      auto known = layers_.find(layer);
      if (known == layers_.end()) known = layers_.emplace(layer, arxi::LookOfLayer(db_, layer)).first;
      look_ = known->second;
      last_ = &known->first;
    }
    if (!look_.shown) return false;
    ++shown;
    if (only_) {
      figures_ = only_;
      return true;
    }
    long rgb = trueColour;
    if (rgb < 0) {
      if (colour == AcDb::kByLayer) {
        colour = look_.colour;
        rgb = look_.trueColour;
      }
      if (rgb < 0) {
        if (colour < 1 || colour > 255) colour = 7;
        double c[3];
        arxi::ColourOfIndex(colour, paper_, c);
        rgb = (std::lround(c[0] * 255) << 16) | (std::lround(c[1] * 255) << 8) | std::lround(c[2] * 255);
      }
    }
    figures_ = &byColour_[rgb];
    // Cairo's stroker costs more than linearly in the figures of one path, so a colour's figures
    // are stroked in paths of a few entities each (bench/drawing_bench measures the best size).
    // A path starts at an entity whose handle says so, not after a count of figures: a drawing
    // with an entity added or taken away then draws every other path as before, and its picture
    // differs only where that entity lies.
    if (static_cast<Adesk::UInt64>(entity->handle()) % kEntitiesPerPath == 0) {
      const size_t segments = figures_->segments.size() / 4, curves = figures_->curves.size();
      if (segments > 0 && (figures_->segmentBreaks.empty() || figures_->segmentBreaks.back() != segments))
        figures_->segmentBreaks.push_back(segments);
      if (curves > 0 && (figures_->curveBreaks.empty() || figures_->curveBreaks.back() != curves))
        figures_->curveBreaks.push_back(curves);
    }
    return true;
  }
  void Segment(double x0, double y0, double x1, double y1) override {
    painter_.Segment(*figures_, x0, y0, x1, y1);
  }
  void Dot(double x, double y) override { painter_.Dot(*figures_, x, y); }
  void Curve(double cx, double cy, double ux, double uy, double vx, double vy, double start,
             double sweep) override {
    painter_.Curve(*figures_, cx, cy, ux, uy, vx, vy, start, sweep);
  }
  void Text(const arxi::TextFigure& t) override { painter_.Text(*figures_, t); }

 private:
  AcDbDatabase* db_;
  Painter& painter_;
  arxi::Paper paper_;
  std::map<long, PixelFigures>& byColour_;
  PixelFigures* only_ = nullptr;
  PixelFigures* figures_ = nullptr;
  std::map<std::u16string, arxi::LayerLook> layers_;
  const std::u16string* last_ = nullptr;
  arxi::LayerLook look_;
};

void StrokeFigures(cairo_t* cr, const PixelFigures& f, double width) {
  cairo_set_line_width(cr, width);
  const std::vector<double>& s = f.segments;
  auto segmentBreak = f.segmentBreaks.begin();
  for (size_t i = 0; i + 3 < s.size(); i += 4) {
    if (segmentBreak != f.segmentBreaks.end() && *segmentBreak == i / 4) {
      cairo_stroke(cr);
      ++segmentBreak;
    }
    cairo_move_to(cr, s[i], s[i + 1]);
    cairo_line_to(cr, s[i + 2], s[i + 3]);
  }
  auto curveBreak = f.curveBreaks.begin();
  for (const PixelFigures::Curve& c : f.curves) {
    if (curveBreak != f.curveBreaks.end() && *curveBreak == size_t(&c - f.curves.data())) {
      cairo_stroke(cr);
      ++curveBreak;
    }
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
  }
  cairo_stroke(cr);
  for (size_t i = 0; i + 1 < f.dots.size(); i += 2) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, f.dots[i], f.dots[i + 1], kDotRadius * width, 0, 2 * kPi);
  }
  cairo_fill(cr);
  for (const PixelFigures::Label& l : f.labels) {
    arxi::TextFigure t = l.f;
    t.utf8 = &l.utf8;
    arxi::DrawTextFigure(cr, t);
  }
}

const double kMarkColour[3] = {0.85, 0.0, 0.55};

// The label of the changes: beside the box of the new entities that are no pipes (the component
// placed), else of all changes, on a white ground with a border in the mark colour.
void DrawMarkLabel(cairo_t* cr, AcDbDatabase* db, const arxi::ViewFrame& view, const arxi::Marks& marks,
                   arxi::DrawCounts& counts) {
  arxi::Extents anchor, all;
  for (AcDbObjectId id : marks.changed) {
    AcDbEntity* e = arxi::LiveEntity(id);
    if (!e || e->database() != db) continue;
    const arxi::Extents box = arxi::EntityExtents(e, view.projection);
    all.Add(box);
    if (marks.added.count(id) && !AcDbLine::cast(e) && !AcDbPolyline::cast(e)) anchor.Add(box);
  }
  if (anchor.empty) anchor = all;
  if (anchor.empty) return;
  double x0, y0, x1, y1;
  view.ToPixel(anchor.minX, anchor.maxY, x0, y0);
  view.ToPixel(anchor.maxX, anchor.minY, x1, y1);
  const double size = std::max(14.0, std::min(view.width, view.height) / 45.0);
  const std::string& text = marks.label;
  double descent = 0, ascent = 0;
  const double width = arxi::TextAdvance(text, descent, ascent) * size;
  const double pad = size * 0.5;
  const double boxW = width + 2 * pad, boxH = (ascent + descent) * size + 2 * pad;
  const double gap = size;
  // Where the label hides the least of the drawing: places around what it names, nearer ones
  // first, scored by the ink under them where the picture can be read (a PNG being made).
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_surface_flush(target);
  const bool readable = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
                        cairo_image_surface_get_format(target) == CAIRO_FORMAT_RGB24;
  const unsigned char* pixels = readable ? cairo_image_surface_get_data(target) : nullptr;
  const int stride = readable ? cairo_image_surface_get_stride(target) : 0;
  const int surfaceW = readable ? cairo_image_surface_get_width(target) : 0;
  const int surfaceH = readable ? cairo_image_surface_get_height(target) : 0;
  const unsigned int paperPixel = pixels ? *reinterpret_cast<const unsigned int*>(pixels) & 0xFFFFFF : 0;
  auto ink = [&](double l, double t) {
    if (!pixels) return 0L;
    long count = 0;
    for (int y = std::max(0, static_cast<int>(t)); y < std::min(surfaceH, static_cast<int>(t + boxH)); y += 2)
      for (int x = std::max(0, static_cast<int>(l)); x < std::min(surfaceW, static_cast<int>(l + boxW)); x += 2)
        if ((*reinterpret_cast<const unsigned int*>(pixels + y * stride + x * 4) & 0xFFFFFF) != paperPixel) ++count;
    return count;
  };
  double left = 0, top = 0;
  long best = -1;
  for (double reach : {1.0, 3.0, 6.0, 10.0}) {
    const double g = gap * reach;
    const double lefts[3] = {x1 + g, x0 - g - boxW, (x0 + x1) / 2 - boxW / 2};
    const double tops[3] = {y0 - g - boxH, y1 + g, (y0 + y1) / 2 - boxH / 2};
    for (double t : tops)
      for (double l : lefts) {
        if ((l == lefts[2]) && (t == tops[2])) continue;  // over what it names
        if (l < 0 || t < 0 || l + boxW > view.width || t + boxH > view.height) continue;
        const long covered = ink(l, t);
        if (best < 0 || covered < best) best = covered, left = l, top = t;
      }
    if (best == 0) break;
  }
  if (best < 0) {
    left = std::max(0.0, std::min(view.width - boxW, x1 + gap));
    top = std::max(0.0, std::min(view.height - boxH, y0 - gap - boxH));
  }
  left = std::floor(left);
  top = std::floor(top);
  cairo_save(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  // A leader from the label to what it names.
  cairo_set_source_rgb(cr, kMarkColour[0], kMarkColour[1], kMarkColour[2]);
  cairo_set_line_width(cr, 2);
  const double lx = left + boxW / 2, ly = top + boxH / 2;
  const double cx = std::max(x0, std::min(x1, lx)), cy = std::max(y0, std::min(y1, ly));
  cairo_move_to(cr, lx, ly);
  cairo_line_to(cr, cx, cy);
  cairo_stroke(cr);
  cairo_rectangle(cr, left, top, std::ceil(boxW), std::ceil(boxH));
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, kMarkColour[0], kMarkColour[1], kMarkColour[2]);
  cairo_stroke(cr);
  arxi::TextFigure f{left + pad, top + pad + ascent * size, size, 0, 0, -size, 0, width / size, descent, ascent,
                     &text};
  arxi::DrawTextFigure(cr, f);
  cairo_restore(cr);
  // What the label's box covers (its leader is the mark colour over the drawing, as the marks).
  counts.labelled = true;
  counts.label[0] = left - 2;
  counts.label[1] = top - 2;
  counts.label[2] = std::ceil(left + boxW) + 2;
  counts.label[3] = std::ceil(top + boxH) + 2;
}

}  // namespace

namespace arxi {

void ViewFrame::Project(const AcGePoint3d& p, double& px, double& py) const {
  double u, v;
  projection.Apply(p, u, v);
  ToPixel(u, v, px, py);
}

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

ViewFrame ViewOfDrawing(AcDbDatabase* db, ViewKind kind, int width, int height,
                        const Extents* also) {
  const Projection projection = Projection::Of(kind);
  Extents box = DrawingExtents(db, projection);
  if (also) box.Add(*also);
  ViewFrame view = ExtentsView(box, width, height);
  view.kind = kind;
  view.projection = projection;
  return view;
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
                       const std::vector<AcDbObjectId>& highlighted, const Marks* marks) {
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
  std::map<long, PixelFigures> byColour;
  PaintSink sink(db, painter, paper, byColour);
  PixelFigures marked;
  const std::vector<AcDbObjectId>* space = ModelSpaceEntities(db);
  if (space) {
    for (AcDbObjectId id : *space) {
      AcDbEntity* e = LiveEntity(id);
      if (!e) continue;
      const bool isMarked = marks && marks->changed.count(id) > 0;
      sink.Into(isMarked ? &marked : nullptr);
      if (Figures(e, view.projection, sink)) {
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
    cairo_set_source_rgb(cr, ((entry.first >> 16) & 255) / 255.0, ((entry.first >> 8) & 255) / 255.0,
                         (entry.first & 255) / 255.0);
    StrokeFigures(cr, entry.second, 1.0);
  }

  // What changed: wider, in the mark colour, over everything else, with its label.
  if (marks) {
    sink.Into(&marked);
    for (AcDbObjectId id : marks->former)
      if (AcDbEntity* e = LiveEntity(id)) Figures(e, view.projection, sink);
  }
  if (marks && !marked.Empty()) {
    cairo_set_source_rgb(cr, kMarkColour[0], kMarkColour[1], kMarkColour[2]);
    // Square caps cover the ends of what was drawn there before.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    StrokeFigures(cr, marked, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    counts.marked = marks->changed.size();
  }
  if (marks && !marks->label.empty()) DrawMarkLabel(cr, db, view, *marks, counts);

  // Picked entities: thicker, dashed, in the pick colour, over everything else.
  PixelFigures picked;
  sink.Into(&picked);
  for (AcDbObjectId id : highlighted)
    if (AcDbEntity* e = LiveEntity(id))
      if (e->database() == db) Figures(e, view.projection, sink);
  if (!picked.Empty()) {
    const double dashes[2] = {8, 4};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_source_rgb(cr, 1.0, 0.55, 0.0);
    StrokeFigures(cr, picked, 3.0);
  }
  cairo_restore(cr);
  return counts;
}

bool WriteDrawingPng(AcDbDatabase* db, const std::string& unixPath, const ViewFrame& view,
                     const Marks* marks, DrawCounts& counts, std::string& error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = std::string("no picture of that size can be made (") +
            cairo_status_to_string(cairo_surface_status(surface)) + ")";
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  counts = DrawDrawing(cr, db, view, Paper::kWhite, {}, marks);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, unixPath.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "the file " + unixPath + " cannot be written (" + cairo_status_to_string(status) + ")";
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

const ViewFrame*& WindowPickView() {
  static const ViewFrame* view = nullptr;
  return view;
}

ViewKind& CurrentViewKind() {
  static ViewKind kind = ViewKind::kTop;
  return kind;
}

}  // namespace arxi

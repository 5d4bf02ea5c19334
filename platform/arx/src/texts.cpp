// Texts of the drawing laid out and drawn with Pango: one sans-serif face, a text's height being
// the height of its capitals, as drawings mean it.
#include <pango/pangocairo.h>

#include <cmath>
#include <unordered_map>

#include "drawingview.h"
#include "geometry.h"

namespace {

// Layouts are made at this many pixels of capital height and scaled to the text's height.
const double kCapPixels = 100;
// Of the sans-serif faces, capitals are about this part of the em.
const double kCapOfEm = 0.72;
const size_t kCacheLimit = 20000;

struct Metrics {
  double width, descent, ascent, baseline;  // in capital heights; baseline from the layout's top
};

PangoContext* Context() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    return c;
  }();
  return context;
}

PangoLayout* NewLayout(PangoContext* context, const std::string& utf8) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  pango_font_description_set_absolute_size(font, kCapPixels / kCapOfEm * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // One line: a line break of the text shows as a space.
  std::string line = utf8;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  pango_layout_set_text(layout, line.c_str(), static_cast<int>(line.size()));
  return layout;
}

const Metrics& MetricsOf(const std::string& utf8) {
  static std::unordered_map<std::string, Metrics>* cache = new std::unordered_map<std::string, Metrics>;
  auto known = cache->find(utf8);
  if (known != cache->end()) return known->second;
  if (cache->size() >= kCacheLimit) cache->clear();
  PangoLayout* layout = NewLayout(Context(), utf8);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  g_object_unref(layout);
  Metrics m{logical.width / kCapPixels, (logical.height - baseline) / kCapPixels, baseline / kCapPixels,
            baseline / kCapPixels};
  return cache->emplace(utf8, m).first->second;
}

}  // namespace

namespace arxi {

double TextAdvance(const std::string& utf8, double& descent, double& ascent) {
  const Metrics& m = MetricsOf(utf8);
  descent = m.descent;
  ascent = m.ascent;
  return m.width;
}

bool DrawTextFigure(cairo_t* cr, const TextFigure& f) {
  // The text's axes on the picture; a text seen edge on, or smaller than a pixel, is a line.
  const double det = f.ax * f.by - f.ay * f.bx;
  const double size = std::sqrt(std::fabs(det));
  if (!(size >= 1.0) || !std::isfinite(det) || size > 2e4) return false;
  cairo_save(cr);
  cairo_matrix_t m;
  const double s = 1 / kCapPixels;
  // Pango lays out with y downwards; the text's b axis points up.
  cairo_matrix_init(&m, f.ax * s, f.ay * s, -f.bx * s, -f.by * s, f.x, f.y);
  cairo_transform(cr, &m);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoLayout* measured = NewLayout(Context(), *f.utf8);
  pango_layout_set_font_description(layout, pango_layout_get_font_description(measured));
  pango_layout_set_text(layout, pango_layout_get_text(measured), -1);
  g_object_unref(measured);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_cairo_update_layout(cr, layout);
  cairo_move_to(cr, f.left * kCapPixels, -MetricsOf(*f.utf8).baseline * kCapPixels);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
  return true;
}

}  // namespace arxi

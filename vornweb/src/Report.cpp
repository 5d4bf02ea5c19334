#include "Report.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Figures.h"

namespace vornweb {

const char kConfiguratorVersion[] = "vornweb 1.1";

namespace {

using sizing::Bar;
using sizing::Format;

// A4 in points, with margins of 15 mm.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89, kMargin = 42.5;
constexpr double kTextWidth = kPageWidth - 2 * kMargin;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string Markup(const std::string& text) {
  char* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = escaped;
  g_free(escaped);
  return out;
}

// Text laid out down the pages: a new page where the next block does not fit.
class Writer {
 public:
  explicit Writer(cairo_t* cr) : cr_(cr) {}

  // A block of Pango markup at `x` (from the left margin) `width` wide; returns its height.
  double Block(const std::string& markup, double x, double width, const char* font, bool measureOnly = false) {
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_markup(layout, markup.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    const double height = double(h) / PANGO_SCALE;
    if (!measureOnly) {
      cairo_move_to(cr_, kMargin + x, y_);
      pango_cairo_show_layout(cr_, layout);
    }
    g_object_unref(layout);
    return height;
  }

  void Room(double height) {
    if (y_ + height <= kPageHeight - kMargin) return;
    cairo_show_page(cr_);
    y_ = kMargin;
  }

  // A paragraph across the text width.
  void Paragraph(const std::string& markup, const char* font = "DejaVu Sans 9", double after = 4) {
    const double height = Block(markup, 0, kTextWidth, font, true);
    Room(height);
    Block(markup, 0, kTextWidth, font);
    y_ += height + after;
  }

  void Heading(const std::string& text) {
    Room(40);
    y_ += 6;
    Paragraph("<b>" + Markup(text) + "</b>", "DejaVu Sans 11", 3);
  }

  // A row of cells, `widths` summing to the text width; a rule beneath it.
  void Row(const std::vector<std::string>& cells, const std::vector<double>& widths, bool head = false) {
    const char* font = head ? "DejaVu Sans Bold 8" : "DejaVu Sans 8";
    double height = 0;
    for (size_t i = 0; i < cells.size(); ++i)
      height = std::max(height, Block(Markup(cells[i]), 0, widths[i] - 6, font, true));
    Room(height + 4);
    double x = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      Block(Markup(cells[i]), x, widths[i] - 6, font);
      x += widths[i];
    }
    y_ += height + 2;
    cairo_set_source_rgb(cr_, 0.85, 0.88, 0.9);
    cairo_set_line_width(cr_, 0.5);
    cairo_move_to(cr_, kMargin, y_);
    cairo_line_to(cr_, kMargin + kTextWidth, y_);
    cairo_stroke(cr_);
    cairo_set_source_rgb(cr_, 0.11, 0.15, 0.19);
    y_ += 2;
  }

  double& Y() { return y_; }
  cairo_t* Cairo() { return cr_; }

 private:
  cairo_t* cr_;
  double y_ = kMargin;
};

void Label(cairo_t* cr, double x, double y, const std::string& text, double size, bool centred) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  cairo_move_to(cr, centred ? x - double(w) / PANGO_SCALE / 2 : x, y - double(h) / PANGO_SCALE / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// The pressures on one scale, and the vessels' gas and liquid at p0, pa,min and pe.
void Diagram(Writer& w, const sizing::Figures& f, double safetyValveBar, const sizing::Candidate& c) {
  const double height = 190;
  w.Room(height);
  cairo_t* cr = w.Cairo();
  const double top = w.Y(), left = kMargin + 10, right = kMargin + kTextWidth - 30;
  const double highest = std::max({safetyValveBar, f.finalBar, c.fillMaxBar, f.prechargeBar, f.staticBar}) * 1.1 + 0.1;
  auto x = [&](double bar) { return left + (right - left) * std::clamp(bar, 0.0, highest) / highest; };
  cairo_set_source_rgb(cr, 0.11, 0.15, 0.19);
  cairo_set_line_width(cr, 0.8);
  const double axis = top + 45;
  cairo_move_to(cr, left, axis);
  cairo_line_to(cr, right, axis);
  cairo_stroke(cr);
  for (double bar = 0; bar <= highest + 1e-9; bar += 0.5) {
    cairo_move_to(cr, x(bar), axis - 3);
    cairo_line_to(cr, x(bar), axis + 3);
    cairo_stroke(cr);
    if (std::fmod(bar, 1.0) < 1e-9) Label(cr, x(bar), axis + 10, Format(bar, 0), 7, true);
  }
  Label(cr, right + 8, axis + 10, "bar", 7, false);
  struct Mark {
    const char* name;
    double bar, r, g, b;
  } marks[] = {{"pst", f.staticBar, 0.5, 0.55, 0.55}, {"p0", f.prechargeBar, 0.14, 0.44, 0.64},
               {"pa", c.fillBar, 0.12, 0.48, 0.27},   {"pe", f.finalBar, 0.84, 0.54, 0.06},
               {"psv", safetyValveBar, 0.75, 0.22, 0.17}};
  std::sort(std::begin(marks), std::end(marks), [](const Mark& a, const Mark& b) { return a.bar < b.bar; });
  double lastX = -1e9;
  int row = 0;
  for (const Mark& m : marks) {
    row = x(m.bar) - lastX < 24 ? (row + 1) % 3 : 0;
    lastX = x(m.bar);
    const double labelY = axis - 12 - row * 10;
    cairo_set_source_rgb(cr, m.r, m.g, m.b);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, x(m.bar), labelY + 4);
    cairo_line_to(cr, x(m.bar), axis);
    cairo_stroke(cr);
    Label(cr, x(m.bar), labelY, m.name, 7, true);
  }
  // The vessels at p0, pa,min and pe: gas above, liquid below.
  const double vessel = c.TotalL();
  const struct {
    const char* name;
    double bar;
  } states[] = {{"at p0", f.prechargeBar}, {"at pa", c.fillBar}, {"at pe", f.finalBar}};
  const double barTop = axis + 40, barHeight = 90, barWidth = 50;
  int i = 0;
  for (const auto& state : states) {
    const double gas = sizing::GasVolume(vessel, f.prechargeBar, state.bar);
    const double water = vessel - gas;
    const double cx = kMargin + 70 + i++ * 170;
    const double waterHeight = barHeight * water / vessel;
    cairo_set_line_width(cr, 0.8);
    cairo_rectangle(cr, cx - barWidth / 2, barTop, barWidth, barHeight - waterHeight);
    cairo_set_source_rgb(cr, 0.84, 0.92, 0.97);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.14, 0.44, 0.64);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - barWidth / 2, barTop + barHeight - waterHeight, barWidth, waterHeight);
    cairo_set_source_rgb(cr, 0.18, 0.53, 0.76);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.14, 0.44, 0.64);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.11, 0.15, 0.19);
    Label(cr, cx, barTop - 8, std::string(state.name) + " " + Bar(state.bar), 7, true);
    Label(cr, cx + barWidth / 2 + 4, barTop + 8, "gas " + Format(gas, 1) + " l", 7, false);
    Label(cr, cx + barWidth / 2 + 4, barTop + barHeight - 6, "liquid " + Format(water, 1) + " l", 7, false);
  }
  w.Y() = top + height;
}

// Where an input came from: the plug-in's address carries the drawing's and the project's
// figures; the rest the designer gives in the page, or they keep their defaults.
struct InputLine {
  const char* name;
  const Input* input;
  const char* unit;
  const char* source;  // for a given value
  std::string byDefault;
};

}  // namespace

std::string ReportPath(const PageRequest& r, const std::string& chosenValue) {
  const std::pair<const char*, const Input*> inputs[] = {
      {"zvsid", &r.sessionId}, {"c", &r.command},        {"ln", &r.liquid},          {"ts", &r.supply},
      {"tr", &r.ret},          {"nh", &r.height},        {"nv", &r.volume},          {"psv", &r.safetyValve},
      {"p0min", &r.minPrecharge}, {"tf", &r.fill},       {"tmax", &r.highest},       {"hsv", &r.valveHeight},
      {"pump", &r.pumpSide},   {"ph", &r.pumpHead},      {"vx", &r.extraVolume},     {"nq", &r.quantity},
      {"kw", &r.output},       {"em", &r.emitters},
      {"lk", &r.liquidKind},   {"lp", &r.liquidPercent}};
  std::string query;
  for (const auto& [name, input] : inputs)
    if (input->present) query += std::string(query.empty() ? "" : "&") + name + "=" + FormEncode(input->text);
  return "/vh/Dialogs/Report.aspx?" + query + "&choose=" + FormEncode(chosenValue);
}

bool RenderReport(const ReportModel& model, std::string& pdf, std::string& error) {
  const PageRequest& r = *model.request;
  const sizing::Sizing& s = *model.sizing;
  const sizing::Figures& f = s.figures;
  const sizing::Candidate& c = *model.chosen;
  pdf.clear();
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &pdf, kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Expansion vessel sizing report");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, kConfiguratorVersion);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.11, 0.15, 0.19);
  Writer w(cr);

  char made[32];
  std::tm utc{};
  gmtime_r(&model.made, &utc);
  std::strftime(made, sizeof made, "%Y-%m-%d %H:%M UTC", &utc);
  w.Paragraph("<b>Vornhale expansion vessels — sizing report</b>", "DejaVu Sans 15", 2);
  w.Paragraph(Markup(std::string("Made ") + made + " by the configurator " + kConfiguratorVersion + ", session " +
                     r.sessionId.text + "."),
              "DejaVu Sans 8", 8);

  w.Heading("The chosen vessel");
  w.Paragraph("<b>" + Markup(c.Designation()) + "</b> (" + Markup(c.size->key) + ", " + Markup(c.family->name) + ")",
              "DejaVu Sans 11", 3);
  w.Paragraph(Markup("Set the pre-charge p0 to " + Bar(f.prechargeBar) + (c.quantity > 1 ? " in each vessel" : "") +
                     "; fill the cold network to a pressure from pa,min = " + Bar(c.fillBar) + " to pa,max = " +
                     Bar(c.fillMaxBar) + "."),
              "DejaVu Sans 10", 6);
  const std::vector<double> sizeWidths = {70, 60, 75, 75, 70, 60, 100};
  w.Row({"Size", "Volume", "Max. pressure", "Factory pre-charge", "Diameter", "Height", "Connection"}, sizeWidths, true);
  w.Row({c.size->designation, Format(c.size->volumeL, 0) + " l", Bar(c.size->maxPressureBar), Bar(c.size->prechargeBar),
         Format(c.size->diameterMm, 0) + " mm", Format(c.size->heightMm, 0) + " mm", c.size->connection},
        sizeWidths);
  if (c.quantity > 1)
    w.Paragraph(Markup(std::to_string(c.quantity) + " equal vessels in parallel, " + Format(c.TotalL(), 0) +
                       " l together, with the same pre-charge."));
  for (const std::string& warning : sizing::Warnings(s, c, r.network)) w.Paragraph("<i>" + Markup(warning) + "</i>");
  for (const std::string& note : f.notes) w.Paragraph(Markup(note));

  w.Heading("Inputs");
  const InputLine inputs[] = {
      {"Network volume in the drawing", &r.volume, "l", "drawing and project (the plug-in)", ""},
      {"Supply temperature", &r.supply, "°C", "drawing and project (the plug-in)", ""},
      {"Return temperature", &r.ret, "°C", "drawing and project (the plug-in)", ""},
      {"Height above the vessel", &r.height, "m", "drawing and project (the plug-in)", ""},
      {"Liquid as named", &r.liquid, "", "drawing and project (the plug-in)", "Water"},
      {"Liquid chosen", &r.liquidKind, "", "designer", "as named"},
      {"Share of glycol", &r.liquidPercent, "% by volume", "designer", "—"},
      {"Volume outside the drawing", &r.extraVolume, "l", "designer", "0"},
      {"Installed output", &r.output, "kW", "designer", "not given"},
      {"Heat emitters", &r.emitters, "", "designer", "panel radiators"},
      {"Fill temperature", &r.fill, "°C", "designer", Format(sizing::kFillTemperatureC, 0)},
      {"Highest temperature", &r.highest, "°C", "designer", Format(f.highestC, 0) + " (" + f.highestReason + ")"},
      {"Safety valve", &r.safetyValve, "bar", "designer", "3"},
      {"Safety valve above the vessel", &r.valveHeight, "m", "designer", "0"},
      {"Minimum pre-charge", &r.minPrecharge, "bar", "designer", Format(sizing::kMinimumPrechargeBar, 1)},
      {"Vessel on the pump's", &r.pumpSide, "side", "designer", "suction"},
      {"Pump head", &r.pumpHead, "m", "designer", "0"},
      {"Number of vessels asked for", &r.quantity, "", "designer", "1"},
  };
  const std::vector<double> inputWidths = {170, 200, 140};
  w.Row({"Input", "Value", "From"}, inputWidths, true);
  for (const InputLine& line : inputs) {
    const bool given = line.input->present && !line.input->text.empty();
    w.Row({line.name, given ? line.input->text + (*line.unit ? std::string(" ") + line.unit : "") : line.byDefault,
           given ? line.source : "default"},
          inputWidths);
  }

  w.Heading("Figures and their rules");
  const std::vector<double> figureWidths = {120, 300, 90};
  w.Row({"Figure", "Rule", "Value"}, figureWidths, true);
  for (const Figure& line : FigureLines(f, r.network, &c)) w.Row({line.name, line.rule, line.value}, figureWidths);

  w.Heading("Pressures");
  Diagram(w, f, r.network.safetyValveBar, c);

  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("The report could not be made: ") + cairo_status_to_string(status) + ".";
    pdf.clear();
    return false;
  }
  return true;
}

}  // namespace vornweb

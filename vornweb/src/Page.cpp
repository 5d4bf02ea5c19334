#include "Page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Html.h"

namespace vornweb {

namespace {

using sizing::Format;

std::string Hidden(const char* name, const Input& input) {
  if (!input.present) return "";
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + Escape(input.text) + "\">";
}

// One editable figure of the network, with its problem beside it when it is bad.
std::string Field(const char* name, const char* label, const Input& input, const char* unit, const char* placeholder) {
  const bool bad = !input.problem.empty();
  std::string html = std::string("<div class=\"field") + (bad ? " bad" : "") + "\"><label for=\"" + name + "\">" + label +
                     "</label><input id=\"" + name + "\" name=\"" + name + "\" value=\"" + Escape(input.text) +
                     "\" placeholder=\"" + placeholder + "\"" + (bad ? " aria-invalid=\"true\"" : "") + "><span class=\"unit\">" +
                     unit + "</span>";
  if (bad) html += "<span class=\"problem\">" + Escape(input.problem) + "</span>";
  return html + "</div>";
}

// All inputs as hidden fields, so a choice is sized again from the same figures on the server.
std::string HiddenInputs(const PageRequest& r) {
  return Hidden("zvsid", r.sessionId) + Hidden("c", r.command) + Hidden("ln", r.liquid) + Hidden("ts", r.supply) +
         Hidden("tr", r.ret) + Hidden("nh", r.height) + Hidden("nv", r.volume) + Hidden("psv", r.safetyValve) +
         Hidden("p0min", r.minPrecharge);
}

std::string FigureRow(const char* id, const std::string& name, const std::string& rule, const std::string& value) {
  return std::string("<tr><th>") + name + "</th><td class=\"rule\">" + rule + "</td><td class=\"value\" id=\"" + id +
         "\">" + value + "</td></tr>";
}

// `vessel`: the recommended size, whose fill pressure is shown; null when nothing fits.
std::string FiguresTable(const sizing::Figures& f, const sizing::Network& n, const sizing::Candidate* vessel) {
  const char* liquid = f.liquid.kind == sizing::LiquidKind::Water            ? "water"
                       : f.liquid.kind == sizing::LiquidKind::EthyleneGlycol ? "ethylene glycol"
                                                                             : "propylene glycol";
  std::string liquidText = liquid;
  if (f.liquid.kind != sizing::LiquidKind::Water) liquidText += " " + Format(f.liquid.percent, 0) + " % by volume";
  std::string html = "<table class=\"figures\"><tr><th>Figure</th><th>Rule</th><th>Value</th></tr>";
  html += FigureRow("n", "Expansion coefficient n",
                    "from " + Format(f.coldC, 0) + " °C to " + Format(f.hotC, 0) + " °C for " + liquidText +
                        ": n = V(" + Format(f.hotC, 0) + " °C) / V(" + Format(f.coldC, 0) + " °C) − 1",
                    Format(f.n * 100, 2) + " %");
  html += FigureRow("ve", "Expansion volume Ve", "Ve = n · Va = " + Format(f.n * 100, 2) + " % · " + Format(n.volumeL, 1) + " l",
                    Format(f.expansionL, 1) + " l");
  html += FigureRow("vwr", "Water reserve Vwr",
                    "Vwr = max(0.5 % of Va, 3 l); vessels up to 15 l keep at least 20 % of their volume",
                    Format(f.reserveL, 1) + " l");
  html += FigureRow("pst", "Static pressure pst", "pst = h / 10 = " + Format(n.heightM, 1) + " m / 10", Format(f.staticBar, 2) + " bar");
  if (f.vapourBar > 0)
    html += FigureRow("pd", "Vapour pressure pD", "of water at " + Format(f.hotC, 0) + " °C, above 100 °C",
                      Format(f.vapourBar, 2) + " bar");
  html += FigureRow("p0", "Pre-charge p0",
                    "p0 = pst" + std::string(f.vapourBar > 0 ? " + pD" : "") +
                        " + 0.2 bar, rounded up to 0.1 bar, at least the minimum " + Format(n.minPrechargeBar, 1) + " bar",
                    Format(f.prechargeBar, 1) + " bar");
  if (vessel) {
    html += FigureRow("pa", "Fill pressure pa",
                      "pa ≥ p0 + 0.3 bar, and so high that the " + Escape(vessel->size->designation) +
                          " holds Vwr once filled: (p0 + 1) · " + Format(vessel->size->volumeL, 0) + " l / (" +
                          Format(vessel->size->volumeL, 0) + " l − " + Format(vessel->reserveL, 1) + " l) − 1",
                      Format(std::ceil(vessel->fillBar * 10 - 1e-6) / 10, 1) + " bar");
  } else {
    html += FigureRow("pa", "Fill pressure pa", "pa ≥ p0 + 0.3 bar", Format(f.fillBar, 1) + " bar");
  }
  html += FigureRow("pe", "Final pressure pe",
                    n.safetyValveBar <= 5 ? "pe = psv − 0.5 bar (psv up to 5 bar)" : "pe = psv − 10 % (psv above 5 bar)",
                    Format(f.finalBar, 2) + " bar");
  html += FigureRow("psv", "Safety valve psv", "given; at least p0 + 1.5 bar = " + Format(f.lowestSafetyValveBar, 1) + " bar",
                    Format(n.safetyValveBar, 1) + " bar");
  html += FigureRow("vn", "Nominal volume Vn", "Vn = (Ve + Vwr) · (pe + 1) / (pe − p0)",
                    f.pressuresWork ? Format(f.nominalL, 1) + " l" : "none: pe is not above p0");
  return html + "</table>";
}

std::string SizesTable(const sizing::Sizing& s, const PageRequest& r, const std::string& action) {
  std::string html = "<form method=\"post\" action=\"" + Escape(action) + "\">" + HiddenInputs(r) +
                     "<table class=\"sizes\"><tr><th></th><th>Family</th><th>Size</th><th>Volume</th><th>Max. pressure</th>"
                     "<th>Pre-charge</th><th>Diameter</th><th>Needs</th><th>Fits</th><th></th></tr>";
  for (size_t i = 0; i < s.candidates.size(); ++i) {
    const sizing::Candidate& c = s.candidates[i];
    const bool recommended = int(i) == s.recommended;
    const std::string value = c.family->key + ":" + std::to_string(c.size->index);
    html += std::string("<tr class=\"") + (c.Fits() ? "fits" : "nofit") + (recommended ? " recommended" : "") +
            "\" data-size=\"" + Escape(value) + "\">";
    // The recommended size is preselected; each fitting size also has its own Choose button.
    html += c.Fits() ? "<td><input type=\"radio\" name=\"size\" value=\"" + Escape(value) + "\" aria-label=\"" +
                           Escape(c.size->designation) + "\"" + (recommended ? " checked" : "") + "></td>"
                     : std::string("<td></td>");
    html += "<td>" + Escape(c.family->key) + "</td><td>" + Escape(c.size->designation) + "</td><td>" +
            Format(c.size->volumeL, 0) + " l</td><td>" + Format(c.size->maxPressureBar, 1) + " bar</td><td>" +
            Format(c.size->prechargeBar, 1) + " bar</td><td>" + Format(c.size->diameterMm, 0) + " mm</td><td>" +
            (c.neededL > 0 ? Format(c.neededL, 1) + " l" : "") + "</td>";
    if (c.Fits()) {
      html += std::string("<td class=\"yes\">") + (recommended ? "✔ recommended" : "✔") + "</td>";
      html += "<td><button type=\"submit\" name=\"choose\" value=\"" + Escape(value) + "\"" +
              (recommended ? " class=\"primary\"" : "") + ">Choose</button></td>";
    } else {
      // What stops every size is said once above the table.
      std::string why;
      for (const std::string& failure : c.failures)
        if (std::find(s.figures.problems.begin(), s.figures.problems.end(), failure) == s.figures.problems.end())
          why += (why.empty() ? "" : "; ") + failure;
      if (why.empty()) why = "see above";
      html += "<td class=\"no\">" + Escape(why) + "</td><td></td>";
    }
    html += "</tr>";
  }
  html += "</table>";
  if (s.recommended >= 0)
    html += "<p class=\"actions\"><button type=\"submit\" name=\"selected\" value=\"1\" class=\"primary\" "
            "id=\"choose-selected\">Choose the selected size</button></p>";
  if (s.recommended < 0)
    html += "<p class=\"nothing\">No size fits. <button type=\"submit\" name=\"nothing\" value=\"1\">Tell the plug-in</button></p>";
  return html + "</form>";
}

std::string Line(double x1, double y1, double x2, double y2, const char* cls) {
  return "<line class=\"" + std::string(cls) + "\" x1=\"" + Format(x1, 1) + "\" y1=\"" + Format(y1, 1) + "\" x2=\"" +
         Format(x2, 1) + "\" y2=\"" + Format(y2, 1) + "\"/>";
}

std::string Text(double x, double y, const std::string& text, const char* anchor = "middle") {
  return "<text x=\"" + Format(x, 1) + "\" y=\"" + Format(y, 1) + "\" text-anchor=\"" + anchor + "\">" + Escape(text) +
         "</text>";
}

std::string Rect(double x, double y, double w, double h, const char* cls) {
  return "<rect class=\"" + std::string(cls) + "\" x=\"" + Format(x, 1) + "\" y=\"" + Format(y, 1) + "\" width=\"" +
         Format(w, 1) + "\" height=\"" + Format(std::max(h, 0.0), 1) + "\"/>";
}

}  // namespace

std::string PressureDiagram(const sizing::Figures& f, double safetyValveBar, double vesselL, double fillBar) {
  const double width = 640, left = 40, right = 600;
  const double top = std::max({safetyValveBar, f.finalBar, fillBar, f.prechargeBar, f.staticBar}) * 1.1 + 0.1;
  auto x = [&](double bar) { return left + (right - left) * std::clamp(bar, 0.0, top) / top; };
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"diagram\" viewBox=\"0 0 " + Format(width, 0) +
                    " " + std::string(vesselL > 0 ? "300" : "90") + "\" role=\"img\" aria-label=\"Pressures and the vessel's volumes\">";
  // The scale in bar, with a tick each half bar.
  svg += Line(left, 60, right, 60, "axis");
  for (double bar = 0; bar <= top + 1e-9; bar += 0.5) {
    svg += Line(x(bar), 56, x(bar), 64, "tick");
    if (std::fmod(bar, 1.0) < 1e-9) svg += Text(x(bar), 80, Format(bar, 0));
  }
  svg += Text(right + 20, 80, "bar");
  struct Mark {
    const char* name;
    double bar;
  };
  std::vector<Mark> marks = {{"pst", f.staticBar}, {"p0", f.prechargeBar}, {"pa", fillBar}, {"pe", f.finalBar},
                             {"psv", safetyValveBar}};
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.bar < b.bar; });
  // A label close to the one before it goes a row higher, so none covers another.
  double lastX = -1e9;
  int row = 0;
  for (const Mark& m : marks) {
    row = x(m.bar) - lastX < 30 ? (row + 1) % 3 : 0;
    lastX = x(m.bar);
    const double labelY = 40 - row * 13;
    svg += Line(x(m.bar), labelY + 4, x(m.bar), 60, m.name);
    svg += "<g class=\"mark " + std::string(m.name) + "\">" + Text(x(m.bar), labelY, m.name) + "</g>";
  }
  // The vessel at p0, pa and pe: its gas above, its water below.
  if (vesselL > 0) {
    const struct {
      const char* name;
      double bar;
    } states[] = {{"at p0", f.prechargeBar}, {"at pa", fillBar}, {"at pe", f.finalBar}};
    const double barTop = 110, barHeight = 150, barWidth = 70;
    int i = 0;
    for (const auto& state : states) {
      const double gas = sizing::GasVolume(vesselL, f.prechargeBar, state.bar);
      const double water = vesselL - gas;
      const double cx = 130 + i++ * 170;
      const double waterHeight = barHeight * water / vesselL;
      svg += Rect(cx - barWidth / 2, barTop, barWidth, barHeight - waterHeight, "gas");
      svg += Rect(cx - barWidth / 2, barTop + barHeight - waterHeight, barWidth, waterHeight, "water");
      svg += Text(cx, barTop - 8, std::string(state.name) + " " + Format(state.bar, 1) + " bar");
      svg += Text(cx + barWidth / 2 + 6, barTop + 14, "gas " + Format(gas, 1) + " l", "start");
      svg += Text(cx + barWidth / 2 + 6, barTop + barHeight - 4, "water " + Format(water, 1) + " l", "start");
    }
  }
  return svg + "</svg>";
}

std::string RenderPage(const PageModel& model) {
  const PageRequest& r = *model.request;
  std::string html =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Vornhale expansion vessel sizing</title>"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<link rel=\"stylesheet\" href=\"/vh/static/vornweb.css\"></head><body>"
      "<header><h1>Vornhale expansion vessels</h1><p>Sizing of a membrane expansion vessel for a closed heating or "
      "cooling system</p></header><main>";
  if (!r.SessionOk()) {
    html += "<p class=\"error\" id=\"session-problem\">" + Escape(r.sessionId.problem) + " Nothing can be chosen.</p>";
  }
  if (!model.chosen.empty()) {
    html += "<section class=\"chosen\" id=\"chosen\"><p>Chosen: " + Escape(model.chosen) +
            ". Press OK in the plug-in's dialog to take it.</p>";
    for (const std::string& w : model.chosenWarnings) html += "<p class=\"warning\">" + Escape(w) + "</p>";
    html += "</section>";
  }
  if (!model.failure.empty()) html += "<p class=\"error\" id=\"failure\">" + Escape(model.failure) + "</p>";

  html += "<section><h2>The network</h2><form method=\"get\" action=\"" + Escape(model.formAction) + "\">" +
          Hidden("zvsid", r.sessionId) + Hidden("c", r.command);
  html += Field("nv", "Network volume Va", r.volume, "l", "e.g. 2100");
  html += Field("nh", "Height above the vessel h", r.height, "m", "e.g. 8");
  html += Field("ts", "Highest temperature", r.supply, "°C", "e.g. 90");
  html += Field("tr", "Lowest temperature", r.ret, "°C", "e.g. 70");
  html += Field("ln", "Liquid", r.liquid, "", "Water, Ethylene glycol 30%");
  html += Field("psv", "Safety valve psv", r.safetyValve, "bar", "3");
  html += Field("p0min", "Minimum pre-charge", r.minPrecharge, "bar", "0");
  html += "<div class=\"actions\"><button type=\"submit\">Size again</button></div></form></section>";

  if (model.sizing) {
    const sizing::Sizing& s = *model.sizing;
    const sizing::Figures& f = s.figures;
    html += "<section><h2>Sizing</h2>";
    for (const std::string& note : f.notes) html += "<p class=\"note\">" + Escape(note) + "</p>";
    for (const std::string& problem : f.problems) html += "<p class=\"error\">" + Escape(problem) + "</p>";
    const sizing::Candidate* recommended = s.recommended >= 0 ? &s.candidates[size_t(s.recommended)] : nullptr;
    html += FiguresTable(f, r.network, recommended);
    const double vessel = recommended ? recommended->size->volumeL : (f.pressuresWork ? f.nominalL : 0);
    const double fill = recommended ? std::ceil(recommended->fillBar * 10 - 1e-6) / 10 : f.fillBar;
    html += "<h2>Pressures</h2>" + PressureDiagram(f, r.network.safetyValveBar, vessel, fill) + "</section>";
    html += "<section><h2>Sizes</h2>";
    if (r.SessionOk()) {
      html += SizesTable(s, r, model.formAction);
    } else {
      html += "<p>Open this page from the plug-in to choose a size.</p>";
    }
    html += "</section>";
  } else if (r.SessionOk()) {
    html += "<p class=\"note\">Correct the figures marked above to size a vessel.</p>";
  }
  return html + "</main></body></html>";
}

}  // namespace vornweb

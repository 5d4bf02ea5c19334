#include "Page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Figures.h"
#include "Html.h"

namespace vornweb {

namespace {

using sizing::Format;

std::string Hidden(const char* name, const Input& input) {
  if (!input.present) return "";
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + Escape(input.text) + "\">";
}

// One editable figure of the network, with its problem beside it when it is bad.
std::string Field(const char* name, const char* label, const Input& input, const char* unit, const std::string& placeholder) {
  const bool bad = !input.problem.empty();
  std::string html = std::string("<div class=\"field") + (bad ? " bad" : "") + "\"><label for=\"" + name + "\">" + label +
                     "</label><input id=\"" + name + "\" name=\"" + name + "\" value=\"" + Escape(input.text) +
                     "\" placeholder=\"" + Escape(placeholder) + "\"" + (bad ? " aria-invalid=\"true\"" : "") +
                     "><span class=\"unit\">" + unit + "</span>";
  if (bad) html += "<span class=\"problem\">" + Escape(input.problem) + "</span>";
  return html + "</div>";
}

// A choice among fixed values; `options` pairs a value with its label.
std::string Select(const char* name, const char* label, const Input& input,
                   std::initializer_list<std::pair<const char*, const char*>> options) {
  const bool bad = !input.problem.empty();
  std::string html = std::string("<div class=\"field") + (bad ? " bad" : "") + "\"><label for=\"" + name + "\">" + label +
                     "</label><select id=\"" + name + "\" name=\"" + name + "\">";
  for (const auto& [value, text] : options)
    html += std::string("<option value=\"") + value + "\"" + (input.text == value ? " selected" : "") + ">" + text +
            "</option>";
  html += "</select>";
  if (bad) html += "<span class=\"problem\">" + Escape(input.problem) + "</span>";
  return html + "</div>";
}

// The inputs except the liquid's list, so that the list's form can carry the rest.
std::string HiddenNetwork(const PageRequest& r) {
  return Hidden("zvsid", r.sessionId) + Hidden("c", r.command) + Hidden("ln", r.liquid) + Hidden("ts", r.supply) +
         Hidden("tr", r.ret) + Hidden("nh", r.height) + Hidden("nv", r.volume) + Hidden("psv", r.safetyValve) +
         Hidden("p0min", r.minPrecharge) + Hidden("tf", r.fill) + Hidden("tmax", r.highest) +
         Hidden("hsv", r.valveHeight) + Hidden("pump", r.pumpSide) + Hidden("ph", r.pumpHead) +
         Hidden("vx", r.extraVolume) + Hidden("nq", r.quantity) + Hidden("kw", r.output) + Hidden("em", r.emitters);
}

// All inputs as hidden fields, so a choice is sized again from the same figures on the server.
std::string HiddenInputs(const PageRequest& r) {
  return HiddenNetwork(r) + Hidden("lk", r.liquidKind) + Hidden("lp", r.liquidPercent);
}

std::string Litres(double l) { return Format(l, 1) + " l"; }

// `vessel`: the recommended size, whose fill pressures are shown; null when nothing fits.
std::string FiguresTable(const sizing::Figures& f, const sizing::Network& n, const sizing::Candidate* vessel) {
  std::string html = "<table class=\"figures\"><tr><th>Figure</th><th>Rule</th><th>Value</th></tr>";
  for (const Figure& line : FigureLines(f, n, vessel))
    html += "<tr><th>" + Escape(line.name) + "</th><td class=\"rule\">" + Escape(line.rule) +
            "</td><td class=\"value\" id=\"" + line.id + "\">" + Escape(line.value) + "</td></tr>";
  return html + "</table>";
}

std::string ChooseButton(const sizing::Candidate& c, bool recommended) {
  const std::string value = c.family->key + ":" + std::to_string(c.size->index);
  return "<button type=\"submit\" name=\"choose\" value=\"" + Escape(value) + "\"" +
         (recommended ? " class=\"primary\" id=\"choose-recommended\"" : "") + ">Choose</button>";
}

// The recommendation in one line with its Choose button, for the top of the page.
std::string Recommendation(const sizing::Sizing& s, const PageRequest& r, const std::string& action) {
  const sizing::Candidate& c = s.candidates[size_t(s.recommended)];
  return "<section class=\"recommendation\" id=\"recommendation\"><form method=\"post\" action=\"" + Escape(action) +
         "\">" + HiddenInputs(r) + "<span class=\"label\">Recommended:</span> <strong id=\"rec-size\">" +
         Escape(c.Designation()) + "</strong> <span class=\"part\">" + Escape(c.size->key) +
         "</span> · Vn " + Litres(s.figures.nominalL) + " → " + Format(c.TotalL(), 0) + " l · set p0 to <strong>" +
         sizing::Bar(s.figures.prechargeBar) + "</strong> · fill to " + sizing::Bar(c.fillBar) + " … " +
         sizing::Bar(c.fillMaxBar) + " " + ChooseButton(c, true) + "</form></section>";
}

std::string SizesTable(const sizing::Sizing& s, const PageRequest& r, const std::string& action) {
  std::string html = "<form method=\"post\" action=\"" + Escape(action) + "\">" + HiddenInputs(r) +
                     "<table class=\"sizes\"><tr><th>Family</th><th>Size</th><th>Volume</th><th>Max. pressure</th>"
                     "<th>Pre-charge</th><th>Diameter</th><th>Height</th><th>Connection</th><th>Needs</th><th>Fits</th>"
                     "<th></th></tr>";
  for (size_t i = 0; i < s.candidates.size(); ++i) {
    const sizing::Candidate& c = s.candidates[i];
    const bool recommended = int(i) == s.recommended;
    const std::string value = c.family->key + ":" + std::to_string(c.size->index);
    html += std::string("<tr class=\"") + (c.Fits() ? "fits" : "nofit") + (recommended ? " recommended" : "") +
            "\" data-size=\"" + Escape(value) + "\">";
    html += "<td>" + Escape(c.family->key) + "</td><td>" + Escape(c.Designation()) + "</td><td>" +
            Format(c.TotalL(), 0) + " l</td><td>" + sizing::Bar(c.size->maxPressureBar) + "</td><td>" +
            sizing::Bar(c.size->prechargeBar) + "</td><td>" + Format(c.size->diameterMm, 0) + " mm</td><td>" +
            Format(c.size->heightMm, 0) + " mm</td><td>" + Escape(c.size->connection) + "</td><td>" +
            (c.neededL > 0 ? Litres(c.neededL) : "") + "</td>";
    if (c.Fits()) {
      html += std::string("<td class=\"yes\">") + (recommended ? "✔ recommended" : "✔") + "</td>";
      html += "<td>" + ChooseButton(c, false) + "</td>";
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
  if (s.recommended < 0 && s.figures.liquid.known)
    html += "<p class=\"nothing\">No size fits. <button type=\"submit\" name=\"nothing\" value=\"1\">Tell the plug-in</button></p>";
  return html + "</form>";
}

// The liquid's list, where its name could not be read: water, or a glycol with its share.
std::string LiquidList(const sizing::Figures& f, const PageRequest& r, const std::string& action) {
  std::string html = "<section class=\"liquid-list\" id=\"liquid-list\"><p class=\"error\">" +
                     Escape(f.problems.front()) + "</p><form method=\"get\" action=\"" + Escape(action) + "\">" +
                     HiddenNetwork(r);
  html += Select("lk", "Liquid", r.liquidKind,
                 {{"", "— choose —"}, {"water", "water"}, {"eg", "ethylene glycol"}, {"pg", "propylene glycol"}});
  html += Field("lp", "Share of glycol", r.liquidPercent, "% by volume", "e.g. 35");
  return html + "<div class=\"actions\"><button type=\"submit\" class=\"primary\">Size with this liquid</button></div></form></section>";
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
      svg += Text(cx, barTop - 8, std::string(state.name) + " " + sizing::Bar(state.bar));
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
  const sizing::Sizing* s = model.sizing;
  // Whether a size has been chosen, plainly at the top.
  if (!model.chosen.empty()) {
    html += "<section class=\"status chosen\" id=\"chosen\"><p>Chosen: " + Escape(model.chosen) +
            ". Press OK in the plug-in's dialog to take it.</p>";
    for (const std::string& w : model.chosenWarnings) html += "<p class=\"warning\">" + Escape(w) + "</p>";
    if (!model.reportUrl.empty())
      html += "<p><a id=\"report\" href=\"" + Escape(model.reportUrl) + "\">Sizing report (PDF)</a></p>";
    html += "</section>";
  } else if (r.SessionOk()) {
    html += "<p class=\"status open\" id=\"not-chosen\">No size selected yet: press Choose beside a size.</p>";
  }
  if (!model.failure.empty()) html += "<p class=\"error\" id=\"failure\">" + Escape(model.failure) + "</p>";
  if (s && r.SessionOk() && s->recommended >= 0) html += Recommendation(*s, r, model.formAction);
  if (s && !s->figures.liquid.known) html += LiquidList(s->figures, r, model.formAction);

  html += "<section><h2>The network</h2><form method=\"get\" action=\"" + Escape(model.formAction) + "\">" +
          Hidden("zvsid", r.sessionId) + Hidden("c", r.command);
  html += Field("nv", "Network volume Va (drawing)", r.volume, "l", "e.g. 2100");
  html += Field("vx", "Volume outside the drawing", r.extraVolume, "l", "0");
  html += Field("kw", "Installed output", r.output, "kW", "optional");
  html += Select("em", "Heat emitters", r.emitters,
                 {{"panel", "panel radiators"}, {"radiators", "radiators"}, {"convectors", "convectors"},
                  {"underfloor", "underfloor"}, {"air", "air heaters"}});
  html += Field("nh", "Height above the vessel h", r.height, "m", "e.g. 8");
  html += Field("ts", "Supply temperature", r.supply, "°C", "e.g. 90");
  html += Field("tr", "Return temperature", r.ret, "°C", "e.g. 70");
  html += Field("tf", "Fill temperature", r.fill, "°C", Format(sizing::kFillTemperatureC, 0));
  html += Field("tmax", "Highest temperature", r.highest, "°C", "safety limiter; cooling: " + Format(sizing::kStandstillC, 0));
  html += Field("ln", "Liquid (as named)", r.liquid, "", "Water, Propylenglykol 35 %");
  // Where the name cannot be read the list above asks for the liquid; elsewhere it stays here.
  if (!s || s->figures.liquid.known) {
    html += Select("lk", "Liquid (chosen)", r.liquidKind,
                   {{"", "as named"}, {"water", "water"}, {"eg", "ethylene glycol"}, {"pg", "propylene glycol"}});
    html += Field("lp", "Share of glycol", r.liquidPercent, "%", "e.g. 35");
  } else {
    html += Hidden("lk", r.liquidKind) + Hidden("lp", r.liquidPercent);
  }
  html += Field("psv", "Safety valve psv", r.safetyValve, "bar", "3");
  html += Field("hsv", "Safety valve above the vessel", r.valveHeight, "m", "0");
  html += Field("p0min", "Minimum pre-charge", r.minPrecharge, "bar", Format(sizing::kMinimumPrechargeBar, 1));
  html += Select("pump", "Vessel on the pump's", r.pumpSide, {{"suction", "suction side"}, {"pressure", "pressure side"}});
  html += Field("ph", "Pump head", r.pumpHead, "m", "0");
  html += Field("nq", "Number of vessels", r.quantity, "", "1");
  html += "<div class=\"actions\"><button type=\"submit\">Size again</button></div></form></section>";

  if (s) {
    const sizing::Figures& f = s->figures;
    html += "<section><h2>Sizing</h2>";
    for (const std::string& note : f.notes) html += "<p class=\"note\">" + Escape(note) + "</p>";
    for (const std::string& warning : f.warnings) html += "<p class=\"warning\">" + Escape(warning) + "</p>";
    if (f.liquid.known)
      for (const std::string& problem : f.problems) html += "<p class=\"error\">" + Escape(problem) + "</p>";
    const sizing::Candidate* recommended = s->recommended >= 0 ? &s->candidates[size_t(s->recommended)] : nullptr;
    if (f.liquid.known && f.fillDensity > 0) {
      html += FiguresTable(f, r.network, recommended);
      const double vessel = recommended ? recommended->TotalL() : (f.pressuresWork ? f.nominalL : 0);
      const double fill = recommended ? recommended->fillBar : f.fillBar;
      html += "<h2>Pressures</h2>" + PressureDiagram(f, r.network.safetyValveBar, vessel, fill);
    }
    html += "</section><section><h2>Sizes</h2>";
    if (r.SessionOk()) {
      html += SizesTable(*s, r, model.formAction);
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

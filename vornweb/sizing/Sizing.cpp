#include "Sizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sizing {

std::string Format(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

Figures ComputeFigures(const Network& network) {
  Figures f;
  f.liquid = ParseLiquid(network.liquidName);
  if (!f.liquid.known)
    f.notes.push_back("The liquid \"" + network.liquidName + "\" is not known here; it counts as water.");
  f.coldC = std::min(kFillTemperatureC, network.returnC);
  f.hotC = std::max(kFillTemperatureC, network.supplyC);
  f.n = ExpansionCoefficient(f.liquid, f.coldC, f.hotC);
  f.expansionL = ExpansionVolume(f.n, network.volumeL);
  f.reserveL = WaterReserve(network.volumeL);
  f.staticBar = StaticPressure(network.heightM);
  f.vapourBar = VapourPressure(f.hotC);
  f.prechargeBar = Precharge(f.staticBar, f.vapourBar, network.minPrechargeBar);
  f.fillBar = FillPressure(f.prechargeBar);
  f.finalBar = FinalPressure(network.safetyValveBar);
  f.lowestSafetyValveBar = LowestSafetyValve(f.prechargeBar);
  if (f.liquid.kind == LiquidKind::Water && network.returnC < 0)
    f.problems.push_back("Water freezes at " + Format(network.returnC, 1) + " °C: use a glycol mixture.");
  if (network.safetyValveBar < f.lowestSafetyValveBar) {
    f.problems.push_back("The safety valve's " + Format(network.safetyValveBar, 1) +
                         " bar is too low for the height: it must be at least p0 + 1.5 bar = " +
                         Format(f.lowestSafetyValveBar, 1) + " bar.");
  }
  f.pressuresWork = f.finalBar > f.prechargeBar;
  if (f.pressuresWork) f.nominalL = NominalVolume(f.expansionL, f.reserveL, f.finalBar, f.prechargeBar);
  return f;
}

Sizing SizeVessel(const Network& network, const productdb::Catalogue& catalogue) {
  Sizing s;
  s.figures = ComputeFigures(network);
  const Figures& f = s.figures;
  for (const productdb::Family& family : catalogue.families) {
    for (const productdb::Size& size : family.sizes) {
      Candidate c;
      c.family = &family;
      c.size = &size;
      c.failures = f.problems;
      c.reserveL = WaterReserveForVessel(f.reserveL, size.volumeL);
      c.fillBar = FillPressureForVessel(f.fillBar, f.prechargeBar, size.volumeL, c.reserveL);
      if (f.pressuresWork) {
        c.neededL = NominalVolume(f.expansionL, c.reserveL, f.finalBar, f.prechargeBar);
        if (size.volumeL < c.neededL)
          c.failures.push_back("holds " + Format(size.volumeL, 0) + " l, needs " + Format(c.neededL, 1) + " l");
      }
      if (size.maxPressureBar < network.safetyValveBar)
        c.failures.push_back("takes " + Format(size.maxPressureBar, 1) + " bar, below the safety valve's " +
                             Format(network.safetyValveBar, 1) + " bar");
      if (family.maxTemperatureC && f.hotC > *family.maxTemperatureC)
        c.failures.push_back("takes up to " + Format(*family.maxTemperatureC, 0) + " °C");
      if (family.minTemperatureC && network.returnC < *family.minTemperatureC)
        c.failures.push_back("takes down to " + Format(*family.minTemperatureC, 0) + " °C");
      s.candidates.push_back(std::move(c));
    }
  }
  // The smallest fitting vessel; between equal volumes the catalogue's order decides.
  for (size_t i = 0; i < s.candidates.size(); ++i) {
    const Candidate& c = s.candidates[i];
    if (!c.Fits()) continue;
    if (s.recommended < 0 || c.size->volumeL < s.candidates[size_t(s.recommended)].size->volumeL)
      s.recommended = int(i);
  }
  return s;
}

std::vector<std::string> Warnings(const Sizing& sizing, const Candidate& candidate, const Network& network) {
  std::vector<std::string> warnings;
  const Figures& f = sizing.figures;
  if (std::fabs(candidate.size->prechargeBar - f.prechargeBar) > 0.005)
    warnings.push_back("Set the pre-charge to " + Format(f.prechargeBar, 1) + " bar before filling.");
  const auto& membrane = candidate.family->membraneMaxC;
  if (membrane && network.returnC > *membrane)
    warnings.push_back("The return temperature of " + Format(network.returnC, 1) + " °C is above the membrane's limit of " +
                       Format(*membrane, 0) + " °C: fit an intermediate vessel before the expansion vessel.");
  return warnings;
}

std::string NothingFits(const Sizing& sizing) {
  if (!sizing.figures.problems.empty()) return "No vessel of the catalogue fits this network. " + sizing.figures.problems.front();
  for (const Candidate& c : sizing.candidates) {
    if (c.neededL <= c.size->volumeL)
      return "No vessel of the catalogue fits this network: " + c.size->designation + " is large enough, but " +
             c.failures.front() + ".";
  }
  return "No vessel of the catalogue holds the expansion volume of this network.";
}

}  // namespace sizing

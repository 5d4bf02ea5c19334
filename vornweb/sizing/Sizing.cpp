#include "Sizing.h"

#include <algorithm>
#include <cmath>

namespace sizing {

std::string Bar(double bar) { return Format(bar, kBarDecimals) + " bar"; }

std::string Candidate::Designation() const {
  return quantity > 1 ? std::to_string(quantity) + " × " + size->designation : size->designation;
}

Figures ComputeFigures(const Network& network) {
  Figures f;
  f.liquid = network.liquidChosen ? network.chosenLiquid : ParseLiquid(network.liquidName);
  f.volumeL = network.volumeL + network.extraVolumeL;
  if (network.outputKw > 0) {
    f.typicalVolumeL = network.outputKw * TypicalLitresPerKw(network.emitters);
    if (f.volumeL < kTypicalVolumeLow * f.typicalVolumeL || f.volumeL > kTypicalVolumeHigh * f.typicalVolumeL)
      f.notes.push_back("The network holds " + Format(f.volumeL, 0) + " l, " +
                        (f.volumeL < f.typicalVolumeL ? "less than half" : "more than twice") + " the " +
                        Format(f.typicalVolumeL, 0) + " l typical of " + Format(network.outputKw, 0) + " kW with " +
                        Describe(network.emitters) + ": check the drawing's volume and the volume outside it.");
  }
  f.fillC = network.fillC;
  f.cooling = network.supplyC < kCoolingBelowC;
  if (!std::isnan(network.highestC)) {
    f.highestC = network.highestC;
    f.highestReason = "given";
  } else if (f.cooling) {
    f.highestC = kStandstillC;
    f.highestReason = "a cooling network (supply below " + Format(kCoolingBelowC, 0) +
                      " °C) warms to this at standstill in a warm plant room";
  } else {
    f.highestC = network.supplyC;
    f.highestReason = "the supply temperature, as no safety limiter's temperature is given";
  }
  f.coldC = std::min({f.fillC, network.returnC, network.supplyC, f.highestC});
  f.hotC = std::max({f.fillC, network.returnC, network.supplyC, f.highestC});

  if (!f.liquid.known) {
    f.problems.push_back("The liquid \"" + network.liquidName + "\" cannot be read: " + f.liquid.unreadable +
                         ". Choose the liquid in the list.");
    return f;
  }
  if (f.liquid.kind == LiquidKind::Water && f.coldC < 0) {
    f.problems.push_back("Water freezes at " + Format(f.coldC, 1) + " °C: use a glycol mixture.");
    return f;
  }
  double lowest = 0, highest = 0;
  if (!TemperatureRange(f.liquid, lowest, highest) || f.coldC < lowest - 1e-9 || f.hotC > highest + 1e-9) {
    f.problems.push_back("The network runs from " + Format(f.coldC, 1) + " to " + Format(f.hotC, 1) + " °C with " +
                         Describe(f.liquid) + ", outside the liquid's data. " + DataRange(f.liquid));
    return f;
  }

  f.fillDensity = Density(f.liquid, f.fillC);
  f.n = ExpansionCoefficient(f.liquid, f.coldC, f.hotC);
  f.expansionL = ExpansionVolume(f.n, f.volumeL);
  f.contractionL = ContractionVolume(f.liquid, f.volumeL, f.fillC, f.coldC);
  f.heatingL = HeatingExpansion(f.liquid, f.volumeL, f.fillC, f.hotC);
  f.reserveL = WaterReserve(f.volumeL);
  f.staticBar = ColumnPressure(f.fillDensity, network.heightM);
  f.vapourBar = VapourPressure(f.hotC);
  f.pumpBar = network.pumpSide == PumpSide::Pressure ? ColumnPressure(f.fillDensity, network.pumpHeadM) : 0;
  f.prechargeBar = Precharge(f.staticBar, f.vapourBar, f.pumpBar, network.minPrechargeBar);
  f.fillBar = FillPressure(f.prechargeBar);
  f.finalValveBar = FinalPressure(network.safetyValveBar);
  f.finalBar = FinalPressureAtVessel(f.finalValveBar, f.fillDensity, network.valveHeightM);
  f.lowestSafetyValveBar = LowestSafetyValve(f.prechargeBar);
  if (network.safetyValveBar < f.lowestSafetyValveBar - 1e-9)
    f.warnings.push_back("The safety valve's " + Bar(network.safetyValveBar) + " is less than p0 + " +
                         Format(kSafetyValveMarginBar, 1) + " bar = " + Bar(f.lowestSafetyValveBar) +
                         ": the vessel is sized, but its working band is narrow and it grows large; a higher safety "
                         "valve gives a smaller vessel.");
  f.pressuresWork = f.finalBar > f.prechargeBar;
  if (f.pressuresWork) {
    f.nominalL = NominalVolume(f.expansionL, f.reserveL, f.finalBar, f.prechargeBar);
  } else {
    f.problems.push_back("No working band is left: pe at the vessel, " + Bar(f.finalBar) +
                         ", is not above the pre-charge p0 = " + Bar(f.prechargeBar) + ".");
  }
  return f;
}

namespace {

Candidate Check(const Figures& f, const Network& network, const productdb::Family& family, const productdb::Size& size,
                int quantity) {
  Candidate c;
  c.family = &family;
  c.size = &size;
  c.quantity = quantity;
  c.failures = f.problems;
  if (!f.problems.empty()) return c;
  const double total = c.TotalL();
  // The small-vessel reserve is a rule of each vessel; in parallel they hold it together.
  c.reserveL = quantity * WaterReserveForVessel(f.reserveL / quantity, size.volumeL);
  c.neededL = NominalVolume(f.expansionL, c.reserveL, f.finalBar, f.prechargeBar);
  c.fillMaxBar = HighestFillPressure(f.prechargeBar, f.finalBar, total, f.heatingL);
  // p0 + 0.3 bar where the band leaves room for it; the reserve and the contraction always.
  c.fillBar = FillPressureForVessel(f.fillBar <= c.fillMaxBar ? f.fillBar : f.prechargeBar, f.prechargeBar, total,
                                    c.reserveL, f.contractionL);
  if (total < c.neededL) {
    c.failures.push_back((quantity > 1 ? "hold " : "holds ") + Format(total, 0) + " l, need" +
                         (quantity > 1 ? " " : "s ") + Format(c.neededL, 1) + " l");
  }
  if (size.maxPressureBar < network.safetyValveBar)
    c.failures.push_back("takes " + Bar(size.maxPressureBar) + ", below the safety valve's " + Bar(network.safetyValveBar));
  if (family.maxTemperatureC && f.hotC > *family.maxTemperatureC)
    c.failures.push_back("takes up to " + Format(*family.maxTemperatureC, 0) + " °C");
  if (family.minTemperatureC && f.coldC < *family.minTemperatureC)
    c.failures.push_back("takes down to " + Format(*family.minTemperatureC, 0) + " °C");
  return c;
}

std::vector<Candidate> Candidates(const Figures& f, const Network& network, const productdb::Catalogue& catalogue,
                                  int quantity) {
  std::vector<Candidate> candidates;
  for (const productdb::Family& family : catalogue.families)
    for (const productdb::Size& size : family.sizes) candidates.push_back(Check(f, network, family, size, quantity));
  return candidates;
}

// The smallest fitting total volume; between equal volumes the catalogue's order decides.
int Smallest(const std::vector<Candidate>& candidates) {
  int best = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!candidates[i].Fits()) continue;
    if (best < 0 || candidates[i].TotalL() < candidates[size_t(best)].TotalL()) best = int(i);
  }
  return best;
}

}  // namespace

Sizing SizeVessel(const Network& network, const productdb::Catalogue& catalogue) {
  Sizing s;
  s.figures = ComputeFigures(network);
  s.quantity = std::clamp(network.quantity, 1, kMostVessels);
  s.candidates = Candidates(s.figures, network, catalogue, s.quantity);
  s.recommended = Smallest(s.candidates);
  // No single size holds Vn: as many equal vessels in parallel as it takes, up to four.
  if (s.recommended < 0 && s.figures.problems.empty()) {
    for (int quantity = s.quantity + 1; quantity <= kMostVessels; ++quantity) {
      std::vector<Candidate> more = Candidates(s.figures, network, catalogue, quantity);
      const int best = Smallest(more);
      if (best < 0) continue;
      s.figures.notes.push_back("No " + std::string(s.quantity > 1 ? std::to_string(s.quantity) + " vessels hold" :
                                                                  "single size holds") +
                                " Vn = " + Format(s.figures.nominalL, 1) + " l: the sizes are offered as " +
                                std::to_string(quantity) + " equal vessels in parallel, with the same pre-charge.");
      s.candidates = std::move(more);
      s.recommended = best;
      s.quantity = quantity;
      break;
    }
  }
  return s;
}

std::vector<std::string> Warnings(const Sizing& sizing, const Candidate& candidate, const Network& network) {
  std::vector<std::string> warnings = sizing.figures.warnings;
  const Figures& f = sizing.figures;
  if (std::fabs(candidate.size->prechargeBar - f.prechargeBar) > 0.005)
    warnings.push_back("Set the pre-charge to " + Bar(f.prechargeBar) + " before filling" +
                       (candidate.quantity > 1 ? " (each vessel)." : "."));
  const auto& membrane = candidate.family->membraneMaxC;
  if (membrane && network.returnC > *membrane)
    warnings.push_back("The return temperature of " + Format(network.returnC, 1) + " °C is above the membrane's limit of " +
                       Format(*membrane, 0) + " °C: fit an intermediate vessel before the expansion vessel.");
  return warnings;
}

std::string NothingFits(const Sizing& sizing) {
  if (!sizing.figures.problems.empty()) return "No vessel of the catalogue fits this network. " + sizing.figures.problems.front();
  for (const Candidate& c : sizing.candidates) {
    if (c.neededL <= c.TotalL())
      return "No vessel of the catalogue fits this network: " + c.Designation() + " is large enough, but " +
             c.failures.front() + ".";
  }
  return "No vessel of the catalogue holds the expansion volume of this network, not even " +
         std::to_string(kMostVessels) + " of its largest size.";
}

}  // namespace sizing

#include "Figures.h"

#include "Sizing.h"

namespace vornweb {

namespace {

using sizing::Format;

std::string Litres(double l) { return Format(l, 1) + " l"; }
std::string Celsius(double c) { return Format(c, 1) + " °C"; }

}  // namespace

std::vector<Figure> FigureLines(const sizing::Figures& f, const sizing::Network& n, const sizing::Candidate* vessel) {
  using namespace sizing;
  const std::string liquid = Describe(f.liquid);
  std::vector<Figure> lines;
  auto Add = [&lines](const char* id, const std::string& name, const std::string& rule, const std::string& value) {
    lines.push_back({id, name, rule, value});
  };
  Add("va", "Network volume Va",
                    "in the drawing " + Litres(n.volumeL) + " + outside it (boiler, buffer, heat pump) " +
                        Litres(n.extraVolumeL),
                    Litres(f.volumeL));
  if (f.typicalVolumeL > 0)
    Add("vtyp", "Typical volume",
        Format(n.outputKw, 0) + " kW · " + Format(TypicalLitresPerKw(n.emitters), 0) + " l/kW for " +
            Describe(n.emitters) + " (a published field guide to system volumes); Va is questioned below " +
            Format(kTypicalVolumeLow * 100, 0) + " % or above " + Format(kTypicalVolumeHigh * 100, 0) + " % of it",
        Litres(f.typicalVolumeL));
  Add("tfill", "Fill temperature", n.fillC == kFillTemperatureC ? "default" : "given", Celsius(f.fillC));
  Add("thigh", "Highest temperature", f.highestReason, Celsius(f.highestC));
  Add("n", "Expansion coefficient n",
                    "for " + liquid + " from the lowest " + Celsius(f.coldC) + " to the highest " + Celsius(f.hotC) +
                        " of all temperatures: n = ρmax / ρmin − 1. " + DataRange(f.liquid),
                    Format(f.n * 100, 2) + " %");
  Add("ve", "Expansion volume Ve", "Ve = n · Va = " + Format(f.n * 100, 2) + " % · " + Litres(f.volumeL),
                    Litres(f.expansionL));
  if (f.contractionL > 0)
    Add("vc", "Contraction Vc", "below the fill temperature: Vc = Va · (1 − ρ(" + Celsius(f.fillC) +
                                                  ") / ρ(" + Celsius(f.coldC) + ")), held in the vessel when filled",
                      Litres(f.contractionL));
  Add("vwr", "Water reserve Vwr",
                    "Vwr = max(" + Format(kReserveShare * 100, 1) + " % of Va, " + Format(kReserveMinimumL, 0) +
                        " l); vessels up to " + Format(kSmallVesselL, 0) + " l keep at least " +
                        Format(kSmallVesselReserveShare * 100, 0) + " % of their volume",
                    Litres(f.reserveL));
  Add("pst", "Static pressure pst",
                    "pst = ρ · g · h = " + Format(f.fillDensity, 1) + " kg/m³ · " + Format(kGravity, 2) + " m/s² · " +
                        Format(n.heightM, 1) + " m",
                    Bar(f.staticBar));
  if (f.vapourBar > 0)
    Add("pd", "Vapour pressure pD", "of water at " + Celsius(f.hotC) + ", above 100 °C", Bar(f.vapourBar));
  if (f.pumpBar > 0)
    Add("ppump", "Pump head", "the vessel on the pump's pressure side: ρ · g · " + Format(n.pumpHeadM, 1) + " m",
                      Bar(f.pumpBar));
  Add("p0", "Pre-charge p0",
                    "p0 = pst" + std::string(f.vapourBar > 0 ? " + pD" : "") + (f.pumpBar > 0 ? " + pump head" : "") +
                        " + " + Bar(kPrechargeMarginBar) + ", rounded up to " + Bar(kPrechargeStepBar) +
                        ", at least the minimum " + Bar(n.minPrechargeBar) +
                        (n.minPrechargeBar == kMinimumPrechargeBar
                             ? " (the default: the top of the network stays above the atmosphere, so no air is drawn in)"
                             : ""),
                    Bar(f.prechargeBar));
  Add("pe", "Final pressure pe",
                    std::string(n.safetyValveBar <= kClosingShareAboveBar
                                    ? "pe = psv − " + Bar(kClosingDifferenceBar) + " (psv up to " + Bar(kClosingShareAboveBar) + ")"
                                    : "pe = psv − " + Format(kClosingShare * 100, 0) + " % (psv above " +
                                          Bar(kClosingShareAboveBar) + ")") +
                        " = " + Bar(f.finalValveBar) + " at the valve" +
                        (n.valveHeightM != 0 ? ", + ρ · g · " + Format(n.valveHeightM, 1) + " m to the vessel" : ""),
                    Bar(f.finalBar));
  Add("psv", "Safety valve psv", "given; at least p0 + " + Bar(kSafetyValveMarginBar) + " = " +
                                                   Bar(f.lowestSafetyValveBar) + " recommended",
                    Bar(n.safetyValveBar));
  Add("vn", "Nominal volume Vn", "Vn = (Ve + Vwr) · (pe + 1) / (pe − p0)",
                    f.pressuresWork ? Litres(f.nominalL) : "none: pe is not above p0");
  if (vessel) {
    Add("pa", "Fill pressure pa",
                      "for " + vessel->Designation() + " (" + Format(vessel->TotalL(), 0) +
                          " l): from pa,min, so the filled vessel holds Vwr" +
                          (f.contractionL > 0 ? " + Vc" : "") + " (and at least p0 + " + Bar(kFillMarginBar) +
                          " where the band leaves room), to pa,max, so pe is not passed at " + Celsius(f.hotC),
                      Bar(vessel->fillBar) + " … " + Bar(vessel->fillMaxBar));
  }
  return lines;
}


}  // namespace vornweb

#include "Rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sizing {

void DensityExtremes(const Liquid& liquid, double coldC, double hotC, double& smallest, double& largest) {
  if (hotC < coldC) std::swap(coldC, hotC);
  smallest = largest = Density(liquid, coldC);
  const int steps = std::max(1, static_cast<int>(std::ceil((hotC - coldC) / 0.05)));
  for (int i = 1; i <= steps; ++i) {
    const double rho = Density(liquid, coldC + (hotC - coldC) * i / steps);
    if (std::isnan(rho)) {
      smallest = largest = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    smallest = std::min(smallest, rho);
    largest = std::max(largest, rho);
  }
}

double ExpansionCoefficient(const Liquid& liquid, double coldC, double hotC) {
  double smallest, largest;
  DensityExtremes(liquid, coldC, hotC, smallest, largest);
  return largest / smallest - 1;
}

double ExpansionVolume(double n, double networkVolumeL) { return n * networkVolumeL; }

double ContractionVolume(const Liquid& liquid, double networkVolumeL, double fillC, double lowestC) {
  if (lowestC >= fillC) return 0;
  double smallest, largest;
  DensityExtremes(liquid, lowestC, fillC, smallest, largest);
  return networkVolumeL * (1 - Density(liquid, fillC) / largest);
}

double HeatingExpansion(const Liquid& liquid, double networkVolumeL, double fillC, double highestC) {
  if (highestC <= fillC) return 0;
  double smallest, largest;
  DensityExtremes(liquid, fillC, highestC, smallest, largest);
  return networkVolumeL * (Density(liquid, fillC) / smallest - 1);
}

double TypicalLitresPerKw(Emitters emitters) {
  switch (emitters) {
    case Emitters::Radiators: return 14;
    case Emitters::PanelRadiators: return 11;
    case Emitters::Convectors: return 6;
    case Emitters::Underfloor: return 23;
    case Emitters::AirHeaters: return 8;
  }
  return 0;
}

const char* Describe(Emitters emitters) {
  switch (emitters) {
    case Emitters::Radiators: return "radiators";
    case Emitters::PanelRadiators: return "panel radiators";
    case Emitters::Convectors: return "convectors";
    case Emitters::Underfloor: return "underfloor heating";
    case Emitters::AirHeaters: return "air heaters";
  }
  return "";
}

double WaterReserve(double networkVolumeL) { return std::max(kReserveShare * networkVolumeL, kReserveMinimumL); }

double WaterReserveForVessel(double waterReserveL, double vesselVolumeL) {
  return vesselVolumeL <= kSmallVesselL ? std::max(waterReserveL, kSmallVesselReserveShare * vesselVolumeL)
                                        : waterReserveL;
}

double ColumnPressure(double densityKgM3, double heightM) { return densityKgM3 * kGravity * heightM / 1e5; }

double VapourPressure(double hottestC) {
  if (hottestC <= 100) return 0;
  const double n[] = {0.11670521452767e4,  -0.72421316598377e6, -0.17073846940092e2, 0.12020824702470e5,
                      -0.32325550322333e7, 0.14915108613530e2,  -0.48232657361591e4, 0.40511340542057e6,
                      -0.23855557567849,   0.65017534844798e3};
  const double kelvin = hottestC + 273.15;
  const double theta = kelvin + n[8] / (kelvin - n[9]);
  const double a = theta * theta + n[0] * theta + n[1];
  const double b = n[2] * theta * theta + n[3] * theta + n[4];
  const double c = n[5] * theta * theta + n[6] * theta + n[7];
  const double megapascal = std::pow(2 * c / (-b + std::sqrt(b * b - 4 * a * c)), 4);
  return std::max(0.0, megapascal * 10 - 1.01325);
}

// The small allowance keeps a sum such as 0.8 + 0.2 from rounding up past 1.0.
double RoundUp(double bar) { return std::ceil(bar / kPrechargeStepBar - 1e-6) * kPrechargeStepBar; }
double RoundDown(double bar) { return std::floor(bar / kPrechargeStepBar + 1e-6) * kPrechargeStepBar; }

double Precharge(double staticBar, double vapourBar, double pumpBar, double minimumBar) {
  return std::max(RoundUp(staticBar + vapourBar + pumpBar + kPrechargeMarginBar), minimumBar);
}

double FillPressure(double prechargeBar) { return prechargeBar + kFillMarginBar; }

double FillPressureForVessel(double minimumFillBar, double prechargeBar, double vesselL, double reserveL,
                             double contractionL) {
  const double held = reserveL + contractionL;
  if (vesselL <= held) return std::numeric_limits<double>::infinity();
  return std::max(minimumFillBar, (prechargeBar + 1) * vesselL / (vesselL - held) - 1);
}

double HighestFillPressure(double prechargeBar, double finalBar, double vesselL, double heatingExpansionL) {
  const double gasAtFinal = (prechargeBar + 1) * vesselL / (finalBar + 1);
  return (prechargeBar + 1) * vesselL / (heatingExpansionL + gasAtFinal) - 1;
}

double FinalPressure(double safetyValveBar) {
  return safetyValveBar <= kClosingShareAboveBar ? safetyValveBar - kClosingDifferenceBar
                                                 : safetyValveBar * (1 - kClosingShare);
}

double FinalPressureAtVessel(double finalAtValveBar, double densityKgM3, double valveHeightM) {
  return finalAtValveBar + ColumnPressure(densityKgM3, valveHeightM);
}

double LowestSafetyValve(double prechargeBar) { return prechargeBar + kSafetyValveMarginBar; }

double NominalVolume(double expansionL, double reserveL, double finalBar, double prechargeBar) {
  return (expansionL + reserveL) * (finalBar + 1) / (finalBar - prechargeBar);
}

double GasVolume(double vesselL, double prechargeBar, double bar) {
  return vesselL * (prechargeBar + 1) / (std::max(bar, prechargeBar) + 1);
}

}  // namespace sizing

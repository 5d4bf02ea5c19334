// The rules that size a membrane expansion vessel for a closed heating or cooling network, each a
// small function of its own so that the page can show every figure with the rule that made it.
// The rules are those of the planning handbooks for closed systems with membrane vessels (the
// European standard for heating systems in buildings, EN 12828, and the makers' guides that
// follow it). Pressures are gauge pressures in bar, volumes litres, temperatures °C. The page
// builds its rule texts from the constants here, so a rule is written once.
#pragma once

#include <string>

#include "Liquids.h"
#include "Properties.h"

namespace sizing {

// The temperature at which a network is filled, unless the designer gives another.
constexpr double kFillTemperatureC = 10.0;
// A network whose supply temperature is below this is a cooling network...
constexpr double kCoolingBelowC = 30.0;
// ...and what fills its vessel is the temperature it reaches at standstill in a warm plant room,
// 35 °C in the usual design guides, not its design temperatures.
constexpr double kStandstillC = 35.0;

// p0 = pst + pD (+ the pump's head on its pressure side) + 0.2 bar, rounded up to 0.1 bar (the
// step a gauge is set in).
constexpr double kPrechargeMarginBar = 0.2;
constexpr double kPrechargeStepBar = 0.1;
// The pre-charge is at least 0.5 bar unless the designer sets another minimum: so the highest
// point of the network keeps a pressure above the atmosphere, where air would otherwise be drawn
// in through vents and seals, and the pump's suction side keeps its margin against cavitation.
constexpr double kMinimumPrechargeBar = 0.5;
// pa ≥ p0 + 0.3 bar.
constexpr double kFillMarginBar = 0.3;
// The safety valve should open at least 1.5 bar above the pre-charge; below that the vessel is
// still sized, with a warning.
constexpr double kSafetyValveMarginBar = 1.5;
// Vwr = max(0.5 % of Va, 3 l); a vessel of up to 15 l keeps at least 20 % of its volume.
constexpr double kReserveShare = 0.005, kReserveMinimumL = 3.0;
constexpr double kSmallVesselL = 15.0, kSmallVesselReserveShare = 0.2;
// pe = psv − 0.5 bar for a safety valve up to 5 bar, psv − 10 % above (its closing difference).
constexpr double kClosingDifferenceBar = 0.5, kClosingShare = 0.10, kClosingShareAboveBar = 5.0;
// Up to four equal vessels in parallel, with one pre-charge, act as one of their summed volume.
constexpr int kMostVessels = 4;

constexpr double kGravity = 9.80665;  // m/s²

// The kinds of heat emitters, and the volume a network of each typically holds per kW of installed
// output (boiler, pipes and emitters), from a published field guide to estimating system volumes
// (Fernox, "Estimating water system volume": cast-iron radiators 14, steel panel radiators 11,
// convectors and perimeter heating 6, air heaters and fan coils 8, underfloor heating 23 l/kW).
enum class Emitters { Radiators, PanelRadiators, Convectors, Underfloor, AirHeaters };
double TypicalLitresPerKw(Emitters emitters);
const char* Describe(Emitters emitters);
// A drawing's volume is questioned below half and above twice the typical one.
constexpr double kTypicalVolumeLow = 0.5, kTypicalVolumeHigh = 2.0;

// The smallest and the largest density of the liquid between two temperatures (the ends and a
// grid of 0.05 K at most: water is densest near 4 °C). NaN outside the liquid's data.
void DensityExtremes(const Liquid& liquid, double coldC, double hotC, double& smallest, double& largest);

// n: the liquid's expansion between its smallest and its largest volume over the temperatures it
// meets, from the lowest to the highest of all: n = ρmax / ρmin − 1.
double ExpansionCoefficient(const Liquid& liquid, double coldC, double hotC);

// Ve = n · Va.
double ExpansionVolume(double n, double networkVolumeL);

// Vc: what the network, filled at `fillC`, gives back when it cools to its lowest temperature:
// Vc = Va · (1 − ρ(fill) / ρmax(lowest … fill)). The vessel must hold it on top of the reserve
// when filled, so that the reserve is still there at the lowest temperature.
double ContractionVolume(const Liquid& liquid, double networkVolumeL, double fillC, double lowestC);

// Vh: what the network, filled at `fillC`, gives the vessel up to its highest temperature:
// Vh = Va · (ρ(fill) / ρmin(fill … highest) − 1).
double HeatingExpansion(const Liquid& liquid, double networkVolumeL, double fillC, double highestC);

// Vwr = max(0.5 % of Va, 3 l).
double WaterReserve(double networkVolumeL);

// A vessel of up to 15 l keeps at least 20 % of its nominal volume as reserve.
double WaterReserveForVessel(double waterReserveL, double vesselVolumeL);

// A column of liquid: ρ · g · h, in bar (pst from the liquid's density at the fill temperature).
double ColumnPressure(double densityKgM3, double heightM);

// pD: the vapour pressure (gauge) of water at the highest temperature when that is above 100 °C,
// from the saturation-pressure equation of IAPWS-IF97 (region 4); 0 up to 100 °C.
double VapourPressure(double hottestC);

// p0 = pst + pD + pump + 0.2 bar, rounded up to 0.1 bar, and not below the minimum.
double Precharge(double staticBar, double vapourBar, double pumpBar, double minimumBar);

// pa ≥ p0 + 0.3 bar.
double FillPressure(double prechargeBar);

// pa,min of a vessel of `vesselL`: so high that the filled vessel holds the water reserve and the
// contraction below the fill temperature, pa = (p0 + 1) · V / (V − Vwr − Vc) − 1, and not below
// the minimum p0 + 0.3 bar.
double FillPressureForVessel(double minimumFillBar, double prechargeBar, double vesselL, double reserveL,
                             double contractionL);

// pa,max of a vessel of `vesselL`: the highest pressure the filled, cold network may have so that
// pe is not passed at the highest temperature: pa = (p0 + 1) · V / (Vh + (p0 + 1) · V / (pe + 1)) − 1.
double HighestFillPressure(double prechargeBar, double finalBar, double vesselL, double heatingExpansionL);

// pe at the safety valve: psv − 0.5 bar up to 5 bar, psv − 10 % above.
double FinalPressure(double safetyValveBar);

// pe at the vessel: pe at the valve plus the column between them (the valve's height above the
// vessel, negative below it).
double FinalPressureAtVessel(double finalAtValveBar, double densityKgM3, double valveHeightM);

// psv ≥ p0 + 1.5 bar.
double LowestSafetyValve(double prechargeBar);

// Vn = (Ve + Vwr) · (pe + 1) / (pe − p0).
double NominalVolume(double expansionL, double reserveL, double finalBar, double prechargeBar);

// Volume of gas in a vessel of `vesselL` at gauge pressure `bar`, its gas filled at `prechargeBar`
// (Boyle-Mariotte on absolute pressures); the rest of the vessel holds liquid.
double GasVolume(double vesselL, double prechargeBar, double bar);

// A pressure rounded to the gauge's step: up for a lower bound, down for an upper bound.
double RoundUp(double bar);
double RoundDown(double bar);

}  // namespace sizing

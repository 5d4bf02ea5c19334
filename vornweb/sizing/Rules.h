// The rules that size a membrane expansion vessel for a closed heating or cooling network, each a
// small function of its own so that the page can show every figure with the rule that made it.
// Pressures are gauge pressures in bar, volumes litres, temperatures °C.
#pragma once

#include <string>

namespace sizing {

// The temperature at which a network is filled.
constexpr double kFillTemperatureC = 10.0;

enum class LiquidKind { Water, EthyleneGlycol, PropyleneGlycol };

struct Liquid {
  LiquidKind kind = LiquidKind::Water;
  double percent = 0;  // of glycol, by volume
  bool known = true;   // false: the name was not understood and the liquid counts as water
};

// "Water", "Ethylene glycol 30%", "propylene glycol 25 %", ...; anything else counts as water.
Liquid ParseLiquid(const std::string& name);

// Density of air-free water at 1 atm, kg/m³: Kell's formula (1975) from 0 to 150 °C, used a little
// below 0 °C for mixtures; above 150 °C the saturated-liquid equation of Wagner and Pruß (IAPWS,
// 1993), scaled to meet Kell's value at 150 °C.
double WaterDensity(double temperatureC);

// Volume of the liquid at `temperatureC` relative to its volume at 20 °C. Glycol mixtures mix
// ideally by volume; pure glycol expands linearly with its handbook cubic expansion coefficient
// at 20 °C (ethylene glycol 0.00057 /K, propylene glycol 0.00072 /K).
double RelativeVolume(const Liquid& liquid, double temperatureC);

// n: the liquid's expansion between its smallest and its largest volume over the temperatures it
// meets, from the coldest (the filling temperature, or a colder operating temperature) to the
// hottest: n = Vmax / Vmin - 1. Water is densest near 4 °C, so below that it grows again when it
// cools; where the volume only grows with the temperature this is V(hot) / V(cold) - 1.
double ExpansionCoefficient(const Liquid& liquid, double coldC, double hotC);

// Ve = n · Va.
double ExpansionVolume(double n, double networkVolumeL);

// Vwr = max(0.5 % of Va, 3 l).
double WaterReserve(double networkVolumeL);

// A vessel of up to 15 l keeps at least 20 % of its nominal volume as reserve.
double WaterReserveForVessel(double waterReserveL, double vesselVolumeL);

// pst = h / 10 bar: the column of water above the vessel.
double StaticPressure(double heightM);

// pD: the vapour pressure (gauge) of water at the highest temperature when that is above 100 °C,
// from the saturation-pressure equation of IAPWS-IF97 (region 4); 0 up to 100 °C.
double VapourPressure(double hottestC);

// p0 = pst + pD + 0.2 bar, rounded up to 0.1 bar (the step a gauge is set in), and not below
// the minimum the designer sets.
double Precharge(double staticBar, double vapourBar, double minimumBar);

// pa ≥ p0 + 0.3 bar: the fill pressure, so the water reserve is in the vessel at the start.
double FillPressure(double prechargeBar);

// The fill pressure of a vessel of `vesselL`: so high that the filled vessel holds the water
// reserve, pa = (p0 + 1) · V / (V - Vwr) - 1, and not below the minimum p0 + 0.3 bar.
double FillPressureForVessel(double minimumFillBar, double prechargeBar, double vesselL, double reserveL);

// pe = psv - 0.5 bar for a safety valve up to 5 bar, psv - 10 % above.
double FinalPressure(double safetyValveBar);

// The safety valve must open at least 1.5 bar above the pre-charge, so the vessel has a working
// band between p0 and pe.
double LowestSafetyValve(double prechargeBar);

// Vn = (Ve + Vwr) · (pe + 1) / (pe - p0).
double NominalVolume(double expansionL, double reserveL, double finalBar, double prechargeBar);

// Volume of gas in a vessel of `vesselL` at gauge pressure `bar`, its gas filled at `prechargeBar`
// (Boyle-Mariotte on absolute pressures); the rest of the vessel holds water.
double GasVolume(double vesselL, double prechargeBar, double bar);

}  // namespace sizing

#include "Properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Format.h"

namespace sizing {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Kell(double t) {
  return (999.83952 + 16.945176 * t - 7.9870401e-3 * t * t - 46.170461e-6 * t * t * t +
          105.56302e-9 * t * t * t * t - 280.54253e-12 * t * t * t * t * t) /
         (1 + 16.879850e-3 * t);
}

double SaturatedLiquid(double t) {
  const double tau = 1 - (t + 273.15) / 647.096;
  const double b[] = {1.99274064, 1.09965342, -0.510839303, -1.75493479, -45.5170352, -6.74694450e5};
  const double e[] = {1.0 / 3, 2.0 / 3, 5.0 / 3, 16.0 / 3, 43.0 / 3, 110.0 / 3};
  double sum = 1;
  for (int i = 0; i < 6; ++i) sum += b[i] * std::pow(tau, e[i]);
  return 322.0 * sum;
}

// Water from 0 °C (a little below for the rules' own use) to 200 °C.
constexpr double kWaterLowestC = 0, kWaterHighestC = 200;

// ASHRAE's table of ethylene glycol solutions: density in lb/ft³ by volume share (columns 0 to
// 90 %) and temperature (rows −30 to 250 °F every 10 °F); 0 where the table has no value (the
// solution freezes, or boils).
constexpr int kEgColumns = 10, kEgRows = 29;
constexpr double kEgFirstRowF = -30, kEgRowStepF = 10, kEgColumnStep = 10;
constexpr double kEg[kEgRows][kEgColumns] = {
    {0, 0, 0, 0, 0, 0, 68.12, 69.03, 69.90, 70.75},                   // -30 °F
    {0, 0, 0, 0, 0, 68.05, 68.96, 69.82, 70.65, 71.45},               // -20
    {0, 0, 0, 0, 67.04, 67.98, 68.87, 69.72, 70.54, 71.33},           // -10
    {0, 0, 0, 0, 66.97, 67.90, 68.78, 69.62, 70.43, 71.20},           // 0
    {0, 0, 0, 65.93, 66.89, 67.80, 68.67, 69.50, 70.30, 71.06},       // 10
    {0, 0, 64.83, 65.85, 66.80, 67.70, 68.56, 69.38, 70.16, 70.92},   // 20
    {0, 63.69, 64.75, 65.76, 66.70, 67.59, 68.44, 69.25, 70.02, 70.76},  // 30
    {62.42, 63.61, 64.66, 65.66, 66.59, 67.47, 68.31, 69.10, 69.86, 70.59},  // 40
    {62.42, 63.52, 64.56, 65.55, 66.47, 67.34, 68.17, 68.95, 69.70, 70.42},  // 50
    {62.38, 63.42, 64.45, 65.43, 66.34, 67.20, 68.02, 68.79, 69.53, 70.23},  // 60
    {62.31, 63.31, 64.33, 65.30, 66.20, 67.05, 67.86, 68.62, 69.35, 70.04},  // 70
    {62.23, 63.19, 64.21, 65.17, 66.05, 66.90, 67.69, 68.44, 69.15, 69.83},  // 80
    {62.11, 63.07, 64.07, 65.02, 65.90, 66.73, 67.51, 68.25, 68.95, 69.62},  // 90
    {62.00, 62.93, 63.93, 64.86, 65.73, 66.55, 67.32, 68.05, 68.74, 69.40},  // 100
    {61.84, 62.79, 63.77, 64.70, 65.56, 66.37, 67.13, 67.84, 68.52, 69.17},  // 110
    {61.73, 62.63, 63.61, 64.52, 65.37, 66.17, 66.92, 67.63, 68.29, 68.92},  // 120
    {61.54, 62.47, 63.43, 64.34, 65.18, 65.97, 66.71, 67.40, 68.05, 68.67},  // 130
    {61.39, 62.30, 63.25, 64.15, 64.98, 65.75, 66.48, 67.16, 67.81, 68.41},  // 140
    {61.20, 62.11, 63.06, 63.95, 64.76, 65.53, 66.25, 66.92, 67.55, 68.14},  // 150
    {61.01, 61.92, 62.86, 63.73, 64.54, 65.30, 66.00, 66.66, 67.28, 67.86},  // 160
    {60.79, 61.72, 62.64, 63.51, 64.31, 65.05, 65.75, 66.40, 67.01, 67.58},  // 170
    {60.57, 61.51, 62.42, 63.28, 64.07, 64.80, 65.49, 66.12, 66.72, 67.28},  // 180
    {60.35, 61.29, 62.19, 63.04, 63.82, 64.54, 65.21, 65.84, 66.42, 66.97},  // 190
    {60.13, 61.06, 61.95, 62.79, 63.56, 64.27, 64.93, 65.55, 66.12, 66.65},  // 200
    {59.88, 60.82, 61.71, 62.53, 63.29, 63.99, 64.64, 65.24, 65.81, 66.33},  // 210
    {0, 60.57, 61.45, 62.27, 63.01, 63.70, 64.34, 64.93, 65.48, 65.99},      // 220
    {0, 60.31, 61.18, 61.99, 62.72, 63.40, 64.03, 64.61, 65.15, 65.65},      // 230
    {0, 60.05, 60.90, 61.70, 62.43, 63.10, 63.71, 64.28, 64.81, 65.29},      // 240
    {0, 59.77, 60.62, 61.40, 62.12, 62.78, 63.39, 63.94, 64.46, 64.93},      // 250
};
constexpr double kLbPerCubicFoot = 16.0184634;  // kg/m³

double Celsius(double fahrenheit) { return (fahrenheit - 32) / 1.8; }
double Fahrenheit(double celsius) { return celsius * 1.8 + 32; }

// The two columns a share lies between, and its weight towards the second.
void EgColumns(double percent, int& first, int& second, double& weight) {
  const double column = percent / kEgColumnStep;
  first = std::clamp(static_cast<int>(std::floor(column)), 0, kEgColumns - 1);
  second = std::min(first + 1, kEgColumns - 1);
  weight = first == second ? 0 : column - first;
}

// The rows a column has values in.
void EgRows(int column, int& firstRow, int& lastRow) {
  firstRow = 0;
  while (firstRow < kEgRows && kEg[firstRow][column] == 0) ++firstRow;
  lastRow = firstRow;
  while (lastRow + 1 < kEgRows && kEg[lastRow + 1][column] != 0) ++lastRow;
}

bool EgRange(double percent, double& lowestC, double& highestC) {
  if (!(percent >= 0 && percent <= (kEgColumns - 1) * kEgColumnStep)) return false;
  int first, second;
  double weight;
  EgColumns(percent, first, second, weight);
  int a0, a1, b0, b1;
  EgRows(first, a0, a1);
  EgRows(second, b0, b1);
  lowestC = Celsius(kEgFirstRowF + kEgRowStepF * std::max(a0, b0));
  highestC = Celsius(kEgFirstRowF + kEgRowStepF * std::min(a1, b1));
  return true;
}

double EgDensity(double percent, double temperatureC) {
  double lowest, highest;
  if (!EgRange(percent, lowest, highest) || temperatureC < lowest - 1e-9 || temperatureC > highest + 1e-9) return kNaN;
  int first, second;
  double weight;
  EgColumns(percent, first, second, weight);
  const double row = (Fahrenheit(temperatureC) - kEgFirstRowF) / kEgRowStepF;
  const int r0 = std::clamp(static_cast<int>(std::floor(row)), 0, kEgRows - 1);
  const int r1 = std::min(r0 + 1, kEgRows - 1);
  const double rowWeight = r0 == r1 ? 0 : std::clamp(row - r0, 0.0, 1.0);
  auto at = [&](int r, int c) { return kEg[r][c]; };
  auto column = [&](int c) {
    // At the range's edge the next row may be empty: its weight is then 0.
    const double upper = at(r1, c) == 0 ? at(r0, c) : at(r1, c);
    const double lower = at(r0, c) == 0 ? upper : at(r0, c);
    return lower + (upper - lower) * rowWeight;
  };
  return (column(first) * (1 - weight) + column(second) * weight) * kLbPerCubicFoot;
}

// Melinder's correlation for propylene glycol: ρ = Σ c[i][j] · (x − xm)^j · (T − Tm)^i with x the
// share by mass and T in kelvin; the freezing point in the same form of x alone.
constexpr double kPgMassBase = 0.307031, kPgTemperatureBaseK = 305.8583;
constexpr double kPg[4][6] = {
    {1.018000e+03, 7.604000e+01, -2.498000e+01, -1.550000e+02, -1.131000e+02, 2.342000e+02},
    {-5.406000e-01, -9.450000e-01, 2.700000e-01, 2.829000e+00, -2.221000e+00, 0},
    {-2.666000e-03, 5.541000e-03, -4.018000e-03, -7.175000e-03, 0, 0},
    {1.347000e-05, -1.343000e-05, 3.376000e-05, 0, 0, 0},
};
constexpr double kPgFreezingK[6] = {2.599000e+02, -6.631000e+01, -1.094000e+02, -2.283000e+02, -3.409000e+02, 1.465000e+02};
constexpr double kPgHighestMass = 0.60, kPgHighestC = 100;
// The pure liquids at 20 °C, for a share by volume: 1,2-propanediol 1036 kg/m³.
constexpr double kPropyleneGlycolAt20 = 1036.0;

double PgFreezingC(double mass) {
  double sum = 0, power = 1;
  for (double c : kPgFreezingK) {
    sum += c * power;
    power *= mass - kPgMassBase;
  }
  return sum - 273.15;
}

double PgDensity(double mass, double temperatureC) {
  const double dt = temperatureC + 273.15 - kPgTemperatureBaseK;
  const double dx = mass - kPgMassBase;
  double sum = 0, tPower = 1;
  for (const auto& row : kPg) {
    double xPower = 1;
    for (double c : row) {
      sum += c * xPower * tPower;
      xPower *= dx;
    }
    tPower *= dt;
  }
  return sum;
}

const char* Source(LiquidKind kind) {
  switch (kind) {
    case LiquidKind::Water: return "Kell (1975) and IAPWS (1993)";
    case LiquidKind::EthyleneGlycol: return "the ASHRAE Handbook — Fundamentals, secondary coolants";
    case LiquidKind::PropyleneGlycol: return "Melinder, Properties of secondary working fluids (IIR, 2010)";
  }
  return "";
}

}  // namespace

double WaterDensity(double temperatureC) {
  if (temperatureC <= 150) return Kell(temperatureC);
  return SaturatedLiquid(temperatureC) * Kell(150) / SaturatedLiquid(150);
}

double PropyleneGlycolMassFraction(double percentByVolume) {
  const double glycol = percentByVolume / 100 * kPropyleneGlycolAt20;
  return glycol / (glycol + (1 - percentByVolume / 100) * Kell(20));
}

bool TemperatureRange(const Liquid& liquid, double& lowestC, double& highestC) {
  switch (liquid.kind) {
    case LiquidKind::Water:
      lowestC = kWaterLowestC;
      highestC = kWaterHighestC;
      return true;
    case LiquidKind::EthyleneGlycol: return EgRange(liquid.percent, lowestC, highestC);
    case LiquidKind::PropyleneGlycol: {
      const double mass = PropyleneGlycolMassFraction(liquid.percent);
      if (!(mass >= 0 && mass <= kPgHighestMass)) return false;
      lowestC = PgFreezingC(mass);
      highestC = kPgHighestC;
      return true;
    }
  }
  return false;
}

double Density(const Liquid& liquid, double temperatureC) {
  if (liquid.kind == LiquidKind::EthyleneGlycol) return EgDensity(liquid.percent, temperatureC);
  double lowest, highest;
  if (!TemperatureRange(liquid, lowest, highest) || temperatureC > highest + 1e-9) return kNaN;
  if (liquid.kind == LiquidKind::Water) return WaterDensity(temperatureC);
  if (temperatureC < lowest - 1e-9) return kNaN;
  return PgDensity(PropyleneGlycolMassFraction(liquid.percent), temperatureC);
}

std::string DataRange(const Liquid& liquid) {
  double lowest, highest;
  if (liquid.kind == LiquidKind::EthyleneGlycol && !TemperatureRange(liquid, lowest, highest))
    return std::string("The data for ethylene glycol (") + Source(liquid.kind) + ") cover 0 to 90 % by volume.";
  if (liquid.kind == LiquidKind::PropyleneGlycol && !TemperatureRange(liquid, lowest, highest))
    return std::string("The data for propylene glycol (") + Source(liquid.kind) + ") cover up to 60 % by mass, " +
           Format(100 * kPgHighestMass * Kell(20) / (kPgHighestMass * Kell(20) + (1 - kPgHighestMass) * kPropyleneGlycolAt20), 1) +
           " % by volume.";
  TemperatureRange(liquid, lowest, highest);
  return "The data for " + Describe(liquid) + " (" + Source(liquid.kind) + ") cover " + Format(lowest, 1) + " to " +
         Format(highest, 1) + " °C.";
}

}  // namespace sizing

#include "Rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace sizing {

namespace {

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The percentage after `at` in `text`: digits with an optional decimal point, then optional
// blanks and "%". Negative when there is none.
double PercentAfter(const std::string& text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  size_t end = at;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
  if (end == at || end - at > 8) return -1;
  const std::string digits = text.substr(at, end - at);
  if (std::count(digits.begin(), digits.end(), '.') > 1) return -1;
  size_t rest = end;
  while (rest < text.size() && text[rest] == ' ') ++rest;
  if (rest < text.size() && text[rest] == '%') ++rest;
  while (rest < text.size() && text[rest] == ' ') ++rest;
  if (rest != text.size()) return -1;
  return std::strtod(digits.c_str(), nullptr);
}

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

}  // namespace

Liquid ParseLiquid(const std::string& name) {
  std::string lower = Lower(name);
  const size_t first = lower.find_first_not_of(' ');
  lower = first == std::string::npos ? std::string() : lower.substr(first);
  Liquid liquid;
  const struct {
    const char* prefix;
    LiquidKind kind;
  } glycols[] = {{"ethylene glycol", LiquidKind::EthyleneGlycol}, {"propylene glycol", LiquidKind::PropyleneGlycol}};
  for (const auto& glycol : glycols) {
    const std::string prefix = glycol.prefix;
    if (lower.compare(0, prefix.size(), prefix) != 0) continue;
    const double percent = PercentAfter(lower, prefix.size());
    if (percent > 0 && percent <= 100) {
      liquid.kind = glycol.kind;
      liquid.percent = percent;
      return liquid;
    }
  }
  const size_t end = lower.find_last_not_of(' ');
  liquid.known = end != std::string::npos && lower.substr(0, end + 1) == "water";
  return liquid;
}

double WaterDensity(double temperatureC) {
  if (temperatureC <= 150) return Kell(temperatureC);
  return SaturatedLiquid(temperatureC) * Kell(150) / SaturatedLiquid(150);
}

double RelativeVolume(const Liquid& liquid, double temperatureC) {
  const double water = WaterDensity(20) / WaterDensity(temperatureC);
  if (liquid.kind == LiquidKind::Water) return water;
  const double beta = liquid.kind == LiquidKind::EthyleneGlycol ? 0.00057 : 0.00072;
  const double glycol = 1 + beta * (temperatureC - 20);
  const double share = liquid.percent / 100;
  return share * glycol + (1 - share) * water;
}

double ExpansionCoefficient(const Liquid& liquid, double coldC, double hotC) {
  if (hotC < coldC) std::swap(coldC, hotC);
  double smallest = RelativeVolume(liquid, coldC);
  double largest = smallest;
  // The ends, and a grid of 0.05 K at most: the volume has one minimum, near 4 °C for water.
  const int steps = std::max(1, static_cast<int>(std::ceil((hotC - coldC) / 0.05)));
  for (int i = 1; i <= steps; ++i) {
    const double v = RelativeVolume(liquid, coldC + (hotC - coldC) * i / steps);
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  return largest / smallest - 1;
}

double ExpansionVolume(double n, double networkVolumeL) { return n * networkVolumeL; }

double WaterReserve(double networkVolumeL) { return std::max(0.005 * networkVolumeL, 3.0); }

double WaterReserveForVessel(double waterReserveL, double vesselVolumeL) {
  return vesselVolumeL <= 15 ? std::max(waterReserveL, 0.2 * vesselVolumeL) : waterReserveL;
}

double StaticPressure(double heightM) { return heightM / 10; }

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

double Precharge(double staticBar, double vapourBar, double minimumBar) {
  // The small allowance keeps a sum such as 0.8 + 0.2 from rounding up past 1.0.
  const double rounded = std::ceil((staticBar + vapourBar + 0.2) * 10 - 1e-6) / 10;
  return std::max(rounded, minimumBar);
}

double FillPressure(double prechargeBar) { return prechargeBar + 0.3; }

double FillPressureForVessel(double minimumFillBar, double prechargeBar, double vesselL, double reserveL) {
  if (vesselL <= reserveL) return minimumFillBar;
  return std::max(minimumFillBar, (prechargeBar + 1) * vesselL / (vesselL - reserveL) - 1);
}

double FinalPressure(double safetyValveBar) {
  return safetyValveBar <= 5 ? safetyValveBar - 0.5 : safetyValveBar * 0.9;
}

double LowestSafetyValve(double prechargeBar) { return prechargeBar + 1.5; }

double NominalVolume(double expansionL, double reserveL, double finalBar, double prechargeBar) {
  return (expansionL + reserveL) * (finalBar + 1) / (finalBar - prechargeBar);
}

double GasVolume(double vesselL, double prechargeBar, double bar) {
  return vesselL * (prechargeBar + 1) / (std::max(bar, prechargeBar) + 1);
}

}  // namespace sizing

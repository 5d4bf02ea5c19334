// The sizing against cases worked by hand, and the rules' edges: the vapour pressure above 100 °C,
// a safety valve too low for the height, a network too large, limits of temperature.
#include <gtest/gtest.h>

#include <string>

#include "Sizing.h"
#include "catalogue.h"

namespace {

const productdb::Catalogue& Catalogue() {
  static const productdb::Catalogue catalogue = [] {
    productdb::Catalogue c;
    std::string error;
    EXPECT_TRUE(productdb::LoadCatalogue(VORN_SOURCE_DIR "/data/catalogue/expansion_vessels.xml", c, error)) << error;
    return c;
  }();
  return catalogue;
}

std::string Recommended(const sizing::Sizing& s) {
  return s.recommended < 0 ? "none" : s.candidates[size_t(s.recommended)].size->designation;
}

TEST(Sizing, WorkedCases) {
  const struct {
    const char* what;
    sizing::Network network;
    double n, expansionL, reserveL, staticBar, prechargeBar, fillBar, finalBar, nominalL;
    const char* recommended;
  } cases[] = {
      // Water's density 999.70 kg/m³ at 10 °C, 965.32 at 90 °C: n = 999.70 / 965.32 - 1 = 3.56 %;
      // Ve = 0.0356 · 2100 = 74.8 l; Vwr = 0.5 % · 2100 = 10.5 l; pst = 8 / 10 = 0.8; p0 = 1.0;
      // pa = 1.3; pe = 3 - 0.5 = 2.5; Vn = (74.8 + 10.5) · 3.5 / 1.5 = 199.0 l: the 200 l size.
      {"the worked check", {2100, 90, 70, 8, "Water", 3, 0}, 0.03561, 74.79, 10.5, 0.8, 1.0, 1.3, 2.5, 199.01, "EV-N 200"},
      // The sample's HS1: n = 999.70 / 977.77 - 1 = 2.24 %; Ve = 0.0224 · 56.73 = 1.27 l; 0.5 % of Va
      // is 0.28 l, so Vwr = 3 l; pst = 0.51; p0 = 0.71 rounded up = 0.8; pa = 1.1; pe = 2.5;
      // Vn = (1.27 + 3) · 3.5 / 1.7 = 8.80 l: the 8 l size is too small, the 12 l size fits.
      {"a small network, the 3 l reserve", {56.7346, 70, 50, 5.1, "Water", 3, 0}, 0.02243, 1.272, 3.0, 0.51, 0.8, 1.1,
       2.5, 8.80, "EV-N 12"},
      // Ethylene glycol 30 % by volume. Volumes relative to 20 °C: water 998.20 / 999.70 = 0.99850 at
      // 10 °C and 998.20 / 971.80 = 1.02717 at 80 °C; glycol 1 + 0.00057 · (-10) = 0.99430 and
      // 1 + 0.00057 · 60 = 1.03420. Mixture 0.3 · 0.99430 + 0.7 · 0.99850 = 0.99724 and
      // 0.3 · 1.03420 + 0.7 · 1.02717 = 1.02928, n = 1.02928 / 0.99724 - 1 = 3.21 %; Ve = 25.7 l;
      // Vwr = 0.5 % · 800 = 4.0 l; pst = 1.2; p0 = 1.4; pa = 1.7; pe = 2.5;
      // Vn = (25.7 + 4.0) · 3.5 / 1.1 = 94.5 l: the 100 l size.
      {"glycol", {800, 80, 60, 12, "Ethylene glycol 30%", 3, 0}, 0.03213, 25.70, 4.0, 1.2, 1.4, 1.7, 2.5, 94.50,
       "EV-N 100"},
      // Above 100 °C the vapour pressure counts: water boils at 1.434 bar absolute at 110 °C, so
      // pD = 0.42 bar and p0 = 0.8 + 0.42 + 0.2 = 1.42, rounded up 1.5; pe = 4 - 0.5 = 3.5.
      // n = 999.70 / 950.95 - 1 = 5.13 %, Ve = 51.3 l, Vwr = 5 l, Vn = 56.3 · 4.5 / 2.0 = 126.6 l.
      {"above 100 °C", {1000, 110, 80, 8, "Water", 4, 0}, 0.05127, 51.27, 5.0, 0.8, 1.5, 1.8, 3.5, 126.6, "EV-N 140"},
      // The designer's minimum pre-charge wins over pst + 0.2 = 0.5: Ve = 0.0224 · 50 = 1.12 l,
      // Vn = (1.12 + 3) · 3.5 / 1.0 = 14.4 l, more than the 12 l size holds.
      {"a minimum pre-charge", {50, 70, 50, 3, "Water", 3, 1.5}, 0.02243, 1.121, 3.0, 0.3, 1.5, 1.8, 2.5, 14.43,
       "EV-N 18"},
      // A safety valve above 5 bar: pe = 8 - 10 % = 7.2; pst = 3.0, p0 = 3.2;
      // Vn = (74.8 + 10.5) · 8.2 / 4.0 = 174.8 l. The 6 bar family is out: the 10 bar 200 l size.
      {"an 8 bar safety valve", {2100, 90, 70, 30, "Water", 8, 0}, 0.03561, 74.79, 10.5, 3.0, 3.2, 3.5, 7.2, 174.8,
       "EV-H 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sizing::Sizing s = sizing::SizeVessel(c.network, Catalogue());
    const sizing::Figures& f = s.figures;
    EXPECT_NEAR(c.n, f.n, 0.00001);
    EXPECT_NEAR(c.expansionL, f.expansionL, 0.01);
    EXPECT_NEAR(c.reserveL, f.reserveL, 1e-9);
    EXPECT_NEAR(c.staticBar, f.staticBar, 1e-9);
    EXPECT_NEAR(c.prechargeBar, f.prechargeBar, 1e-9);
    EXPECT_NEAR(c.fillBar, f.fillBar, 1e-9);
    EXPECT_NEAR(c.finalBar, f.finalBar, 1e-9);
    EXPECT_NEAR(c.nominalL, f.nominalL, 0.1);
    EXPECT_TRUE(f.problems.empty());
    EXPECT_EQ(c.recommended, Recommended(s));
  }
}

// The fill pressure that leaves the water reserve in the filled vessel, never below p0 + 0.3 bar.
TEST(Sizing, FillPressureOfAVessel) {
  const struct {
    const char* what;
    double minimum, precharge, vesselL, reserveL, fill;
  } cases[] = {
      // The sample's HS1 in the 12 l size: 1.8 · 12 / (12 - 3) - 1 = 1.4 bar.
      {"a small vessel", 1.1, 0.8, 12, 3, 1.4},
      // The worked check in the 200 l size: 2.0 · 200 / 189.5 - 1 = 1.11, below p0 + 0.3 = 1.3.
      {"the minimum holds", 1.3, 1.0, 200, 10.5, 1.3},
      {"no room for the reserve", 1.3, 1.0, 3, 3, 1.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.fill, sizing::FillPressureForVessel(c.minimum, c.precharge, c.vesselL, c.reserveL), 1e-9);
  }
}

TEST(Sizing, DensityAndVapourPressureOfWater) {
  const struct {
    double c, density, vapourBar;
  } cases[] = {{10, 999.70, 0}, {90, 965.32, 0}, {100, 958.36, 0}, {120, 943.08, 0.973}, {150, 916.83, 3.748},
               {180, 886.9, 9.013}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_NEAR(c.density, sizing::WaterDensity(c.c), 0.6);
    EXPECT_NEAR(c.vapourBar, sizing::VapourPressure(c.c), 0.005);
  }
}

// Water is densest near 4 °C: a range through it expands from there, whichever end is larger.
TEST(Sizing, ExpansionFromTheSmallestToTheLargestVolume) {
  const sizing::Liquid water = sizing::ParseLiquid("Water");
  const double densest = sizing::WaterDensity(3.98);
  const struct {
    double coldC, hotC, n;
  } cases[] = {
      {10, 90, sizing::WaterDensity(10) / sizing::WaterDensity(90) - 1},  // only growing: V(hot)/V(cold)
      {2, 10, densest / sizing::WaterDensity(10) - 1},                  // through 4 °C: from the densest
      {-9, 10, densest / sizing::WaterDensity(-9) - 1},                 // colder end the larger volume
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coldC);
    EXPECT_NEAR(c.n, sizing::ExpansionCoefficient(water, c.coldC, c.hotC), 1e-6);
    EXPECT_GT(sizing::ExpansionCoefficient(water, c.coldC, c.hotC), 0);
  }
}

TEST(Sizing, LiquidNames) {
  const struct {
    const char* name;
    sizing::LiquidKind kind;
    double percent;
    bool known;
  } cases[] = {
      {"Water", sizing::LiquidKind::Water, 0, true},
      {" water ", sizing::LiquidKind::Water, 0, true},
      {"Ethylene glycol 30%", sizing::LiquidKind::EthyleneGlycol, 30, true},
      {"ethylene glycol 25.5 %", sizing::LiquidKind::EthyleneGlycol, 25.5, true},
      {"Propylene glycol 40", sizing::LiquidKind::PropyleneGlycol, 40, true},
      {"Ethylene glycol", sizing::LiquidKind::Water, 0, false},
      {"Ethylene glycol 130%", sizing::LiquidKind::Water, 0, false},
      {"Ethylene glycol 30% and more", sizing::LiquidKind::Water, 0, false},
      {"Brine", sizing::LiquidKind::Water, 0, false},
      {"", sizing::LiquidKind::Water, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sizing::Liquid liquid = sizing::ParseLiquid(c.name);
    EXPECT_EQ(c.kind, liquid.kind);
    EXPECT_DOUBLE_EQ(c.percent, liquid.percent);
    EXPECT_EQ(c.known, liquid.known);
  }
}

TEST(Sizing, WhatStopsASizeIsNamed) {
  const struct {
    const char* what;
    sizing::Network network;
    const char* problem;  // of the figures, or empty
    const char* failure;  // of the largest size of the first family
    const char* nothingFits;
  } cases[] = {
      {"too large a network", {100000, 90, 70, 8, "Water", 3, 0}, "", "holds 300 l, needs",
       "No vessel of the catalogue holds the expansion volume of this network."},
      {"a safety valve too low for the height", {500, 70, 50, 25, "Water", 3, 0},
       "The safety valve's 3.0 bar is too low for the height: it must be at least p0 + 1.5 bar = 4.2 bar.", "",
       "No vessel of the catalogue fits this network. The safety valve's 3.0 bar"},
      {"too hot for the vessels", {500, 130, 90, 8, "Water", 6, 0}, "", "takes up to 120 °C",
       "No vessel of the catalogue fits this network: EV-N 100 is large enough, but takes up to 120 °C."},
      {"frozen water", {500, 12, -5, 8, "Water", 3, 0}, "Water freezes at -5.0 °C: use a glycol mixture.", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sizing::Sizing s = sizing::SizeVessel(c.network, Catalogue());
    EXPECT_EQ(-1, s.recommended);
    if (*c.problem) {
      ASSERT_FALSE(s.figures.problems.empty());
      EXPECT_EQ(c.problem, s.figures.problems.front());
    }
    const sizing::Candidate& largest = s.candidates[11];
    ASSERT_EQ("EV-N 300", largest.size->designation);
    std::string failures;
    for (const std::string& f : largest.failures) failures += f + "|";
    EXPECT_NE(std::string::npos, failures.find(c.failure)) << failures;
    EXPECT_EQ(0u, sizing::NothingFits(s).find(c.nothingFits)) << sizing::NothingFits(s);
  }
}

TEST(Sizing, WarningsOfTheChosenSize) {
  // The water networks differ in their return temperature and height only.
  const struct {
    const char* what;
    double returnC, heightM;
    size_t candidate;
    std::vector<std::string> warnings;
  } cases[] = {
      {"pre-charge to set", 70, 8, 9, {"Set the pre-charge to 1.0 bar before filling."}},
      {"factory pre-charge right", 70, 13, 11, {}},
      {"membrane too hot",
       75, 13,
       11,
       {"The return temperature of 75.0 °C is above the membrane's limit of 70 °C: fit an intermediate vessel before "
        "the expansion vessel."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sizing::Network network;
    network.volumeL = 2100;
    network.supplyC = 90;
    network.returnC = c.returnC;
    network.heightM = c.heightM;
    const sizing::Sizing s = sizing::SizeVessel(network, Catalogue());
    EXPECT_EQ(c.warnings, sizing::Warnings(s, s.candidates[c.candidate], network));
  }
}

}  // namespace

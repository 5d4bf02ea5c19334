// The sizing against cases worked by hand, and the rules' edges: the vapour pressure above 100 °C,
// glycols against their source's table, cooling networks, a safety valve too low, a network too
// large for one vessel, limits of temperature and of the liquids' data.
#include <gtest/gtest.h>

#include <cmath>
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
  return s.recommended < 0 ? "none" : s.candidates[size_t(s.recommended)].Designation();
}

sizing::Network Net(double volumeL, double supplyC, double returnC, double heightM, const char* liquid,
                    double safetyValveBar) {
  sizing::Network n;
  n.volumeL = volumeL;
  n.supplyC = supplyC;
  n.returnC = returnC;
  n.heightM = heightM;
  n.liquidName = liquid;
  n.safetyValveBar = safetyValveBar;
  return n;
}

sizing::Network MinimumPrecharge(sizing::Network n, double bar) {
  n.minPrechargeBar = bar;
  return n;
}

sizing::Network FilledAt(sizing::Network n, double fillC) {
  n.fillC = fillC;
  return n;
}

sizing::Network ValveAboveAndPressureSide(sizing::Network n, double valveHeightM, double pumpHeadM) {
  n.valveHeightM = valveHeightM;
  n.pumpSide = sizing::PumpSide::Pressure;
  n.pumpHeadM = pumpHeadM;
  return n;
}

sizing::Network Vessels(sizing::Network n, int quantity) {
  n.quantity = quantity;
  return n;
}

sizing::Network OutsideAndLimiter(sizing::Network n, double extraL, double highestC) {
  n.extraVolumeL = extraL;
  n.highestC = highestC;
  return n;
}

struct WorkedCase {
  const char* what;
  sizing::Network network;
  double n, expansionL, contractionL, reserveL, staticBar, prechargeBar, finalBar, nominalL;
  const char* recommended;
  double fillMinBar, fillMaxBar;
};

// Built at run time, one by one: a constant table of them takes the compiler minutes.
std::vector<WorkedCase> WorkedCases() {
  std::vector<WorkedCase> cases;
  // Water's density 999.70 kg/m³ at 10 °C, 965.32 at 90 °C: n = 999.70 / 965.32 - 1 = 3.56 %;
  // Ve = 0.0356 · 2100 = 74.8 l; Vwr = 0.5 % · 2100 = 10.5 l; pst = 999.70 · 9.80665 · 8 / 1e5
  // = 0.784; p0 = 0.984 rounded up = 1.0; pe = 3 - 0.5 = 2.5; Vn = (74.8 + 10.5) · 3.5 / 1.5
  // = 199.0 l: the 200 l size. pa,min = 2 · 200 / (200 - 10.5) - 1 = 1.111 (p0 + 0.3 is beyond
  // the band); pa,max = 2 · 200 / (74.8 + 2 · 200 / 3.5) - 1 = 1.116.
  cases.push_back({"the worked check", Net(2100, 90, 70, 8, "Water", 3), 0.03561, 74.79, 0, 10.5, 0.7843, 1.0, 2.5,
                   199.01, "EV-N 200", 1.1108, 1.1155});
  // The sample's HS1: n = 999.70 / 977.77 - 1 = 2.24 %; Ve = 1.27 l; Vwr = 3 l; pst = 0.500;
  // p0 = 0.7; Vn = (1.27 + 3) · 3.5 / 1.8 = 8.31 l: the 8 l size is too small.
  // pa,min = 1.7 · 12 / 9 - 1 = 1.267; pa,max = 1.7 · 12 / (1.27 + 1.7 · 12 / 3.5) - 1 = 1.873.
  cases.push_back({"a small network, the 3 l reserve", Net(56.7346, 70, 50, 5.1, "Water", 3), 0.02243, 1.272, 0, 3.0,
                   0.5000, 0.7, 2.5, 8.31, "EV-N 12", 1.2667, 1.8728});
  // Ethylene glycol 30 % from the table: 65.55 lb/ft³ at 50 °F (10 °C), at 176 °F (80 °C)
  // 63.51 - 0.6 · (63.51 - 63.28) = 63.372: n = 65.55 / 63.372 - 1 = 3.437 %; Ve = 27.5 l;
  // Vwr = 4.0 l; ρ = 65.55 · 16.0185 = 1050.0 kg/m³, pst = 1050.0 · 9.80665 · 12 / 1e5 = 1.236;
  // p0 = 1.5; Vn = (27.5 + 4.0) · 3.5 / 1.0 = 110.2 l: the 140 l size.
  cases.push_back({"ethylene glycol", Net(800, 80, 60, 12, "Ethylene glycol 30%", 3), 0.03437, 27.50, 0, 4.0, 1.2356,
                   1.5, 2.5, 110.23, "EV-N 140", 1.5735, 1.7452});
  // Above 100 °C the vapour pressure counts: water boils at 1.42 bar absolute at 110 °C, so
  // pD = 0.42 bar and p0 = 0.78 + 0.42 + 0.2 = 1.40, rounded up 1.5; pe = 4 - 0.5 = 3.5.
  // n = 999.70 / 950.95 - 1 = 5.13 %, Ve = 51.3 l, Vwr = 5 l, Vn = 56.3 · 4.5 / 2.0 = 126.6 l.
  cases.push_back({"above 100 °C", Net(1000, 110, 80, 8, "Water", 4), 0.05127, 51.27, 0, 5.0, 0.7843, 1.5, 3.5, 126.6,
                   "EV-N 140", 1.5926, 1.7122});
  // The designer's minimum pre-charge wins over pst + 0.2 = 0.49: Vn = (1.12 + 3) · 3.5 / 1.0
  // = 14.4 l, more than the 12 l size holds.
  cases.push_back({"a minimum pre-charge", MinimumPrecharge(Net(50, 70, 50, 3, "Water", 3), 1.5), 0.02243, 1.121, 0,
                   3.0, 0.2941, 1.5, 2.5, 14.43, "EV-N 18", 2.0, 2.2192});
  // A safety valve above 5 bar: pe = 8 - 10 % = 7.2; pst = 2.941, p0 = 3.2;
  // Vn = (74.8 + 10.5) · 8.2 / 4.0 = 174.8 l. The 6 bar family is out: the 10 bar 200 l size.
  cases.push_back({"an 8 bar safety valve", Net(2100, 90, 70, 30, "Water", 8), 0.03561, 74.79, 0, 10.5, 2.9411, 3.2,
                   7.2, 174.85, "EV-H 200", 3.5, 3.7396});
  // A chilled-water network of 6/12 °C is sized at its 35 °C standstill: ρ 999.94 at 6 °C,
  // 994.03 at 35 °C: n = 0.594 %, Ve = 17.8 l; Vwr = 15 l; pst = 1.961, p0 = 2.2; psv 6:
  // pe = 5.4; Vn = (17.8 + 15) · 6.4 / 3.2 = 65.7 l. Filled at 10 °C it gives back
  // Vc = 3000 · (1 - 999.70 / 999.94) = 0.72 l when it cools to 6 °C.
  cases.push_back({"chilled water at standstill", Net(3000, 12, 6, 20, "Water", 6), 0.00594, 17.83, 0.722, 15.0,
                   1.9607, 2.2, 5.4, 65.66, "EV-N 80", 2.9827, 3.4829});
  // The same network filled at 20 °C: Vc = 3000 · (1 - 998.20 / 999.94) = 5.2 l more in the
  // vessel when filled, so pa,min = 3.2 · 80 / (80 - 15 - 5.2) - 1 = 3.28.
  cases.push_back({"chilled water filled warm", FilledAt(Net(3000, 12, 6, 20, "Water", 6), 20), 0.00594, 17.83, 5.208,
                   15.0, 1.9578, 2.2, 5.4, 65.66, "EV-N 80", 3.2815, 3.8677});
  // A safety valve above p0 but below p0 + 1.5 bar sizes with a warning: pst = 1.176, p0 = 1.4,
  // pe = 2.0; Vn = (23.0 + 4.0) · 3.0 / 0.6 = 134.8 l.
  cases.push_back({"a low safety valve", Net(800, 80, 60, 12, "Water", 2.5), 0.02871, 22.97, 0, 4.0, 1.1764, 1.4, 2.0,
                   134.85, "EV-N 140", 1.4706, 1.4895});
  // The valve 5 m above the vessel: pe = 2.5 + 999.70 · 9.80665 · 5 / 1e5 = 2.990; the vessel on
  // the pump's pressure side with 6 m head: p0 = 0.784 + 0.588 + 0.2 = 1.57, rounded up 1.6;
  // Vn = 85.3 · 3.99 / 1.39 = 244.8 l.
  cases.push_back({"valve height and pump side", ValveAboveAndPressureSide(Net(2100, 90, 70, 8, "Water", 3), 5, 6),
                   0.03561, 74.79, 0, 10.5, 0.7843, 1.6, 2.9902, 244.81, "EV-N 250", 1.7140, 1.7347});
  // 400 l in a boiler and a buffer beside the drawing's 2100 l, and a safety limiter at 95 °C:
  // Va = 2500 l, n = 999.70 / 961.90 - 1 = 3.93 %, Ve = 98.2 l, Vwr = 12.5 l,
  // Vn = 110.7 · 3.5 / 1.5 = 258.4 l.
  cases.push_back({"volume outside the drawing", OutsideAndLimiter(Net(2100, 90, 70, 8, "Water", 3), 400, 95), 0.03930,
                   98.24, 0, 12.5, 0.7843, 1.0, 2.5, 258.40, "EV-N 300", 1.0870, 1.2249});
  // No single size holds Vn = (284.9 + 40) · 3.5 / 1.5 = 758 l: two 500 l vessels in parallel.
  cases.push_back({"two vessels", Net(8000, 90, 70, 8, "Water", 3), 0.03561, 284.92, 0, 40, 0.7843, 1.0, 2.5, 758.14,
                   "2 × EV-H 500", 1.3, 1.3355});
  // The designer asks for two vessels for HS1: each 8 l vessel keeps 20 % = 1.6 l, together 3.2 l,
  // so they need (1.27 + 3.2) · 3.5 / 1.8 = 8.70 l: 2 × EV-N 8 hold 16 l. pa,min = 1.7 · 16 /
  // (16 - 3.2) - 1 = 1.125; pa,max = 1.7 · 16 / (1.27 + 1.7 · 16 / 3.5) - 1 = 2.0075.
  cases.push_back({"two vessels asked for", Vessels(Net(56.7346, 70, 50, 5.1, "Water", 3), 2), 0.02243, 1.272, 0, 3.0,
                   0.5000, 0.7, 2.5, 8.31, "2 × EV-N 8", 1.125, 2.0075});
  return cases;
}

TEST(Sizing, WorkedCases) {
  for (const WorkedCase& c : WorkedCases()) {
    SCOPED_TRACE(c.what);
    const sizing::Sizing s = sizing::SizeVessel(c.network, Catalogue());
    const sizing::Figures& f = s.figures;
    EXPECT_NEAR(c.n, f.n, 0.00001);
    EXPECT_NEAR(c.expansionL, f.expansionL, 0.01);
    EXPECT_NEAR(c.contractionL, f.contractionL, 0.001);
    EXPECT_NEAR(c.reserveL, f.reserveL, 1e-9);
    EXPECT_NEAR(c.staticBar, f.staticBar, 0.0001);
    EXPECT_NEAR(c.prechargeBar, f.prechargeBar, 1e-9);
    EXPECT_NEAR(c.finalBar, f.finalBar, 0.0001);
    EXPECT_NEAR(c.nominalL, f.nominalL, 0.01);
    EXPECT_TRUE(f.problems.empty());
    ASSERT_EQ(c.recommended, Recommended(s));
    const sizing::Candidate& vessel = s.candidates[size_t(s.recommended)];
    EXPECT_NEAR(c.fillMinBar, vessel.fillBar, 0.0001);
    EXPECT_NEAR(c.fillMaxBar, vessel.fillMaxBar, 0.0001);
    EXPECT_LE(vessel.fillBar, vessel.fillMaxBar);
  }
}

// The glycols' expansion against the source's own table (ASHRAE, lb/ft³ by volume), within 2 %
// of n.
TEST(Sizing, GlycolExpansionAgainstTheTable) {
  const struct {
    const char* liquid;
    double coldF, hotF, n;
  } cases[] = {
      {"EG 30%", 50, 180, 65.55 / 63.28 - 1},  // 10 to 82 °C: 3.59 %
      {"EG 50%", 50, 200, 67.34 / 64.27 - 1},  // 10 to 93 °C: 4.78 %
      {"EG 40%", 40, 180, 66.59 / 64.07 - 1},  // 4.4 to 82 °C: 3.93 %
      {"EG 20%", 30, 200, 64.75 / 61.95 - 1},  // -1.1 to 93 °C: 4.52 %
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.liquid);
    const double n =
        sizing::ExpansionCoefficient(sizing::ParseLiquid(c.liquid), (c.coldF - 32) / 1.8, (c.hotF - 32) / 1.8);
    EXPECT_NEAR(c.n, n, 0.02 * c.n);
  }
  // The same figures in whole degrees Celsius, between the table's rows.
  EXPECT_NEAR(0.0359, sizing::ExpansionCoefficient(sizing::ParseLiquid("EG 30%"), 10, 82), 0.02 * 0.0359);
  EXPECT_NEAR(0.0478, sizing::ExpansionCoefficient(sizing::ParseLiquid("EG 50%"), 10, 93), 0.02 * 0.0478);
}

// Every spelling of one liquid gives the same vessel.
TEST(Sizing, OneLiquidOneVessel) {
  const sizing::Sizing first = sizing::SizeVessel(Net(2100, 90, 70, 8, "Propylenglykol 35 %", 3), Catalogue());
  ASSERT_TRUE(first.figures.problems.empty());
  for (const char* name : {"Propylene glycol 35%", "MPG 35", "propylen-glykol 35 Vol.-%"}) {
    SCOPED_TRACE(name);
    const sizing::Sizing s = sizing::SizeVessel(Net(2100, 90, 70, 8, name, 3), Catalogue());
    EXPECT_DOUBLE_EQ(first.figures.n, s.figures.n);
    EXPECT_DOUBLE_EQ(first.figures.nominalL, s.figures.nominalL);
    EXPECT_EQ(Recommended(first), Recommended(s));
  }
  // Propylene glycol expands more than water: more than the 200 l water takes.
  EXPECT_GT(first.figures.nominalL, 250);
}

// The cooling network's fill pressure keeps the reserve in the vessel at its lowest temperature,
// and the band's top keeps pe at its highest.
TEST(Sizing, TheReserveAtTheLowestTemperature) {
  for (double fillC : {10.0, 20.0}) {
    SCOPED_TRACE(fillC);
    const sizing::Sizing s = sizing::SizeVessel(FilledAt(Net(3000, 12, 6, 20, "Water", 6), fillC), Catalogue());
    ASSERT_GE(s.recommended, 0);
    const sizing::Figures& f = s.figures;
    const sizing::Candidate& c = s.candidates[size_t(s.recommended)];
    const double vessel = c.TotalL();
    // Filled at pa,min: the liquid in the vessel, less what the network takes back at 6 °C.
    const double filled = vessel - sizing::GasVolume(vessel, f.prechargeBar, c.fillBar);
    const double coldWater = filled - sizing::ContractionVolume(f.liquid, f.volumeL, fillC, 6);
    EXPECT_NEAR(c.reserveL, coldWater, 0.01);
    const double coldPressure = (f.prechargeBar + 1) * vessel / (vessel - coldWater) - 1;
    EXPECT_GT(coldPressure, f.prechargeBar);
    // Filled at pa,max and warmed to the 35 °C standstill: pe, not more.
    const double full = vessel - sizing::GasVolume(vessel, f.prechargeBar, c.fillMaxBar) +
                        sizing::HeatingExpansion(f.liquid, f.volumeL, fillC, 35);
    EXPECT_NEAR(f.finalBar, (f.prechargeBar + 1) * vessel / (vessel - full) - 1, 0.0001);
  }
}

// Outside the liquid's data the network is refused with the range, never extrapolated.
TEST(Sizing, OutsideTheData) {
  const struct {
    const char* what;
    double supplyC, returnC;
    const char* liquid;
    const char* problem;
  } cases[] = {
      {"propylene glycol above 100 °C", 110, 70, "MPG 35", "cover -17.0 to 100.0 °C"},
      {"ethylene glycol below its freezing point", 10, -25, "EG 30", "cover -12.2 to 121.1 °C"},
      {"too much propylene glycol", 70, 50, "PG 70 %", "cover up to 60 % by mass, 59.1 % by volume"},
      {"an unread name", 90, 70, "Glycol 30%", "cannot be read: it does not say which glycol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sizing::Sizing s = sizing::SizeVessel(Net(800, c.supplyC, c.returnC, 8, c.liquid, 4), Catalogue());
    EXPECT_EQ(-1, s.recommended);
    ASSERT_EQ(1u, s.figures.problems.size());
    EXPECT_NE(std::string::npos, s.figures.problems[0].find(c.problem)) << s.figures.problems[0];
    for (const sizing::Candidate& candidate : s.candidates) EXPECT_FALSE(candidate.Fits());
  }
}

// The volume typical of the installed output and its emitters, and a note where the network's
// volume is far from it.
TEST(Sizing, TypicalVolumeOfTheOutput) {
  const struct {
    double volumeL, outputKw;
    sizing::Emitters emitters;
    double typicalL;
    const char* note;  // empty: none
  } cases[] = {
      {2100, 150, sizing::Emitters::PanelRadiators, 1650, ""},  // 150 kW · 11 l/kW
      {2100, 60, sizing::Emitters::Underfloor, 1380, ""},       // 60 · 23, 2100 below twice of it
      {2100, 800, sizing::Emitters::Convectors, 4800, "The network holds 2100 l, less than half the 4800 l typical"},
      {2100, 70, sizing::Emitters::AirHeaters, 560, "more than twice the 560 l typical of 70 kW with air heaters"},
      {2100, 0, sizing::Emitters::Radiators, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outputKw);
    sizing::Network n = Net(c.volumeL, 90, 70, 8, "Water", 3);
    n.outputKw = c.outputKw;
    n.emitters = c.emitters;
    const sizing::Figures f = sizing::ComputeFigures(n);
    EXPECT_DOUBLE_EQ(c.typicalL, f.typicalVolumeL);
    std::string notes;
    for (const std::string& note : f.notes) notes += note;
    if (*c.note)
      EXPECT_NE(std::string::npos, notes.find(c.note)) << notes;
    else
      EXPECT_EQ("", notes);
  }
}

// The fill pressure that leaves the water reserve (and what the network gives back below the fill
// temperature) in the filled vessel, not below the minimum.
TEST(Sizing, FillPressureOfAVessel) {
  const struct {
    const char* what;
    double minimum, precharge, vesselL, reserveL, contractionL, fill;
  } cases[] = {
      // The sample's HS1 in the 12 l size: 1.8 · 12 / (12 - 3) - 1 = 1.4 bar.
      {"a small vessel", 1.1, 0.8, 12, 3, 0, 1.4},
      // The worked check in the 200 l size: 2.0 · 200 / 189.5 - 1 = 1.11, below p0 + 0.3 = 1.3.
      {"the minimum holds", 1.3, 1.0, 200, 10.5, 0, 1.3},
      // 5 l given back below the fill temperature: 2.0 · 100 / (100 - 10 - 5) - 1 = 1.353.
      {"the contraction", 1.3, 1.0, 100, 10, 5, 200.0 / 85 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.fill, sizing::FillPressureForVessel(c.minimum, c.precharge, c.vesselL, c.reserveL, c.contractionL), 1e-9);
  }
  EXPECT_TRUE(std::isinf(sizing::FillPressureForVessel(1.3, 1.0, 3, 3, 0))) << "no room for the reserve";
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

TEST(Sizing, WhatStopsASizeIsNamed) {
  const struct {
    const char* what;
    double volumeL, supplyC, returnC, heightM, safetyValveBar;
    const char* problem;  // of the figures, or empty
    const char* failure;  // of the largest size of the first family
    const char* nothingFits;
  } cases[] = {
      {"too large a network", 100000, 90, 70, 8, 3, "", "holds 300 l, needs",
       "No vessel of the catalogue holds the expansion volume of this network, not even 4 of its largest size."},
      // pst = 2.45, p0 = 2.7 above pe = 2.5: no working band is left.
      {"a safety valve too low for the height", 500, 70, 50, 25, 3,
       "No working band is left: pe at the vessel, 2.50 bar, is not above the pre-charge p0 = 2.70 bar.", "",
       "No vessel of the catalogue fits this network. No working band is left"},
      {"too hot for the vessels", 500, 130, 90, 8, 6, "", "takes up to 120 °C",
       "No vessel of the catalogue fits this network: EV-N 100 is large enough, but takes up to 120 °C."},
      {"frozen water", 500, 12, -5, 8, 3, "Water freezes at -5.0 °C: use a glycol mixture.", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sizing::Sizing s =
        sizing::SizeVessel(Net(c.volumeL, c.supplyC, c.returnC, c.heightM, "Water", c.safetyValveBar), Catalogue());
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
      {"pre-charge to set", 70, 8, 9, {"Set the pre-charge to 1.00 bar before filling."}},
      {"factory pre-charge right", 70, 13, 11, {}},
      {"membrane too hot",
       75, 13,
       11,
       {"The return temperature of 75.0 °C is above the membrane's limit of 70 °C: fit an intermediate vessel before "
        "the expansion vessel."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sizing::Network network = Net(2100, 90, c.returnC, c.heightM, "Water", 3);
    const sizing::Sizing s = sizing::SizeVessel(network, Catalogue());
    EXPECT_EQ(c.warnings, sizing::Warnings(s, s.candidates[c.candidate], network));
  }
}

}  // namespace

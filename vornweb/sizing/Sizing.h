// Sizing a vessel for a network: the figures of the rules in order, and each size of the
// catalogue checked against them (alone, or as equal vessels in parallel), with the smallest
// fitting size recommended.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "Format.h"
#include "Rules.h"
#include "catalogue.h"

namespace sizing {

enum class PumpSide { Suction, Pressure };

struct Network {
  double volumeL = 0;        // in the drawing
  double supplyC = 0;        // the higher design temperature
  double returnC = 0;        // the lower
  double heightM = 0;
  std::string liquidName = "Water";
  double safetyValveBar = 3.0;
  double minPrechargeBar = kMinimumPrechargeBar;
  double fillC = kFillTemperatureC;
  double highestC = std::numeric_limits<double>::quiet_NaN();  // NaN: the default for the network
  double valveHeightM = 0;   // the safety valve above the vessel (negative: below)
  PumpSide pumpSide = PumpSide::Suction;
  double pumpHeadM = 0;      // counted on the pump's pressure side only
  double extraVolumeL = 0;   // boiler, buffer tank, heat pump: not in the drawing
  int quantity = 1;          // vessels the designer asks for
  double outputKw = 0;       // installed output; 0: not given
  Emitters emitters = Emitters::PanelRadiators;
  bool liquidChosen = false; // the designer chose the liquid in the page's list
  Liquid chosenLiquid;
};

struct Figures {
  Liquid liquid;
  bool cooling = false;      // supply below kCoolingBelowC
  double fillC = 0;
  double highestC = 0;       // the highest temperature the network reaches
  std::string highestReason; // where that came from
  double coldC = 0, hotC = 0;  // the lowest and highest of all temperatures met
  double volumeL = 0;        // Va: the drawing's volume and the volume outside it
  double typicalVolumeL = 0; // of a network of the installed output and its emitters; 0: not given
  double fillDensity = 0;    // kg/m³ at the fill temperature
  double n = 0;              // expansion coefficient
  double expansionL = 0;     // Ve
  double contractionL = 0;   // Vc, below the fill temperature
  double heatingL = 0;       // Vh, from the fill temperature up
  double reserveL = 0;       // Vwr
  double staticBar = 0;      // pst
  double vapourBar = 0;      // pD
  double pumpBar = 0;        // the pump's head, when the vessel is on its pressure side
  double prechargeBar = 0;   // p0
  double fillBar = 0;        // p0 + 0.3 bar
  double finalValveBar = 0;  // pe at the safety valve
  double finalBar = 0;       // pe at the vessel
  double lowestSafetyValveBar = 0;
  double nominalL = 0;       // Vn; meaningless unless pressuresWork
  bool pressuresWork = false;
  std::vector<std::string> problems;  // what stops every size from fitting
  std::vector<std::string> warnings;  // what the designer must know, sizing goes on
  std::vector<std::string> notes;
};

struct Candidate {
  const productdb::Family* family = nullptr;
  const productdb::Size* size = nullptr;
  int quantity = 1;      // equal vessels in parallel
  double neededL = 0;    // the nominal volume these vessels must have together, with their reserve rule
  double reserveL = 0;   // the water reserve of this size
  double fillBar = 0;    // pa,min
  double fillMaxBar = 0; // pa,max
  std::vector<std::string> failures;  // empty: the size fits
  bool Fits() const { return failures.empty(); }
  double TotalL() const { return quantity * size->volumeL; }
  std::string Designation() const;  // "EV-N 200", "2 × EV-N 500"
};

struct Sizing {
  Figures figures;
  std::vector<Candidate> candidates;  // every size of the catalogue, in the catalogue's order
  int recommended = -1;               // index into candidates, -1 when nothing fits
  int quantity = 1;                   // of each candidate
};

Figures ComputeFigures(const Network& network);

// Every size of `catalogue` checked against the figures; the catalogue must outlive the result.
// Where no single size holds Vn, the sizes are offered as 2, 3 or 4 equal vessels.
Sizing SizeVessel(const Network& network, const productdb::Catalogue& catalogue);

// The warnings for the designer when `candidate` is chosen (pre-charge to set, membrane too hot).
std::vector<std::string> Warnings(const Sizing& sizing, const Candidate& candidate, const Network& network);

// The error for the plug-in when no size fits: why, in one sentence.
std::string NothingFits(const Sizing& sizing);

// Pressures are shown with this many decimals everywhere.
constexpr int kBarDecimals = 2;
std::string Bar(double bar);

}  // namespace sizing

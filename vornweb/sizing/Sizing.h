// Sizing a vessel for a network: the figures of the rules in order, and each size of the
// catalogue checked against them, with the smallest fitting size recommended.
#pragma once

#include <string>
#include <vector>

#include "Rules.h"
#include "catalogue.h"

namespace sizing {

struct Network {
  double volumeL = 0;
  double supplyC = 0;  // the higher temperature
  double returnC = 0;  // the lower
  double heightM = 0;
  std::string liquidName = "Water";
  double safetyValveBar = 3.0;
  double minPrechargeBar = 0;
};

struct Figures {
  Liquid liquid;
  double coldC = 0, hotC = 0;
  double n = 0;            // expansion coefficient
  double expansionL = 0;   // Ve
  double reserveL = 0;     // Vwr
  double staticBar = 0;    // pst
  double vapourBar = 0;    // pD
  double prechargeBar = 0; // p0
  double fillBar = 0;      // pa
  double finalBar = 0;     // pe
  double lowestSafetyValveBar = 0;
  double nominalL = 0;     // Vn; meaningless unless pressuresWork
  bool pressuresWork = false;
  std::vector<std::string> problems;  // what stops every size from fitting
  std::vector<std::string> notes;     // what the designer should know
};

struct Candidate {
  const productdb::Family* family = nullptr;
  const productdb::Size* size = nullptr;
  double neededL = 0;  // the nominal volume this size must have, with its own reserve rule
  double reserveL = 0; // the water reserve of this size
  double fillBar = 0;  // the fill pressure of this size
  std::vector<std::string> failures;  // empty: the size fits
  bool Fits() const { return failures.empty(); }
};

struct Sizing {
  Figures figures;
  std::vector<Candidate> candidates;  // every size of the catalogue, in the catalogue's order
  int recommended = -1;               // index into candidates, -1 when nothing fits
};

Figures ComputeFigures(const Network& network);

// Every size of `catalogue` checked against the figures; the catalogue must outlive the result.
Sizing SizeVessel(const Network& network, const productdb::Catalogue& catalogue);

// The warnings for the designer when `candidate` is chosen (pre-charge to set, membrane too hot).
std::vector<std::string> Warnings(const Sizing& sizing, const Candidate& candidate, const Network& network);

// The error for the plug-in when no size fits: why, in one sentence.
std::string NothingFits(const Sizing& sizing);

// A figure for people: `decimals` places, a minus sign only where the value is below zero.
std::string Format(double value, int decimals);

}  // namespace sizing

// The density of the networks' liquids from published data, over the range the data covers and
// never beyond it:
// - water: Kell's formula (1975) from 0 to 150 °C; above, the saturated-liquid equation of Wagner
//   and Pruß (IAPWS, 1993) scaled to meet Kell's value at 150 °C;
// - ethylene glycol: the table of the density of aqueous ethylene glycol solutions by volume in
//   the ASHRAE Handbook — Fundamentals, chapter "Physical properties of secondary coolants
//   (brines)" (lb/ft³, 0 to 90 % by volume, −30 to 250 °F), read between its cells;
// - propylene glycol: Melinder's correlation for aqueous propylene glycol (Å. Melinder,
//   "Properties of secondary working fluids for indirect systems", IIR, 2010), 0 to 60 % by
//   mass, from the mixture's freezing point to 100 °C, with its share by volume turned into one
//   by mass from the densities of the pure liquids at 20 °C.
#pragma once

#include <string>

#include "Liquids.h"

namespace sizing {

// Water's density, kg/m³, from 0 to 200 °C (and a little below 0 °C for the rules that need it).
double WaterDensity(double temperatureC);

// The temperatures the data covers for this liquid. False when its share is outside the data.
bool TemperatureRange(const Liquid& liquid, double& lowestC, double& highestC);

// The liquid's density, kg/m³; NaN outside its data's range.
double Density(const Liquid& liquid, double temperatureC);

// The data's source and range in one sentence, for the page when a liquid is outside it.
std::string DataRange(const Liquid& liquid);

// Propylene glycol's share by mass, 0 to 1, from its share by volume in percent.
double PropyleneGlycolMassFraction(double percentByVolume);

}  // namespace sizing

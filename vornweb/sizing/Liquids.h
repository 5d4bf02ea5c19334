// The liquid of a network from the name the HVAC application gives its transfer medium: water,
// or an ethylene or propylene glycol mixture with its share by volume. A name that cannot be read
// with certainty is never taken for water: it is marked unread, with the reason.
#pragma once

#include <string>

namespace sizing {

enum class LiquidKind { Water, EthyleneGlycol, PropyleneGlycol };

struct Liquid {
  LiquidKind kind = LiquidKind::Water;
  double percent = 0;      // of glycol, by volume
  bool known = true;       // false: the name was not read, and nothing may be sized from it
  std::string unreadable;  // why, for the page (empty when known)
};

// "Water", "Propylenglykol 35 %", "MPG 35", "éthylène-glycol 30 % vol", "glikol etylenowy 40/60",
// ...: the glycols in English, German, French, Italian, Spanish, Dutch, Polish and Czech
// spellings (any letter case, with or without accents, blanks or hyphens), EG, MEG, PG, MPG;
// the share as "35", "35 %", "35 Vol.-%", "35 % vol" or "35/65" (glycol/water, or in the order
// the names are given).
Liquid ParseLiquid(const std::string& name);

// A liquid as the designer chose it in the page's list: kind "water", "eg" or "pg", and for a
// glycol its share by volume in percent.
Liquid ChosenLiquid(const std::string& kind, double percent);

// "water", "ethylene glycol 30 % by volume", ...
std::string Describe(const Liquid& liquid);

}  // namespace sizing

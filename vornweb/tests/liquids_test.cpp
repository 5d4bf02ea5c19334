// The transfer-medium names projects give, read as the liquid they name, or marked unread.
#include <gtest/gtest.h>

#include <string>

#include "Liquids.h"

namespace {

using sizing::LiquidKind;

constexpr LiquidKind W = LiquidKind::Water, E = LiquidKind::EthyleneGlycol, P = LiquidKind::PropyleneGlycol;

TEST(Liquids, NamesOfProjects) {
  const struct {
    const char* name;
    LiquidKind kind;
    double percent;
  } read[] = {
      // Water in the languages read.
      {"Water", W, 0},
      {" water ", W, 0},
      {"Wasser", W, 0},
      {"Eau", W, 0},
      {"acqua", W, 0},
      {"Agua", W, 0},
      {"Woda", W, 0},
      {"VODA", W, 0},
      // English, with and without blanks and hyphens.
      {"Ethylene glycol 30%", E, 30},
      {"ethylene glycol 25.5 %", E, 25.5},
      {"Ethylene-glycol 30 %", E, 30},
      {"ETHYLENEGLYCOL 40%", E, 40},
      {"Propylene glycol 35%", P, 35},
      {"propylene-glycol 35%", P, 35},
      {"Propylene glycol 40", P, 40},
      {"1,2-Propylene glycol 30 %", P, 30},
      {"Monopropylene glycol 25%", P, 25},
      {"Propylene glycol/water 35/65", P, 35},
      {"Ethylene glycol 30 % by volume", E, 30},
      // German.
      {"Propylenglykol 35 %", P, 35},
      {"propylen-glykol 35 Vol.-%", P, 35},
      {"Ethylenglykol 30 %", E, 30},
      {"Äthylenglykol 30%", E, 30},
      {"Monoethylenglykol 34 Vol.-%", E, 34},
      {"Wasser/Propylenglykol 65/35", P, 35},
      {"Propylenglycol 30", P, 30},
      {"Ethylenglykol 35,5 %", E, 35.5},
      // French.
      {"Éthylène glycol 30 %", E, 30},
      {"éthylène-glycol 30 % vol", E, 30},
      {"Monopropylène glycol 35 %", P, 35},
      {"Glycol éthylénique 40 %", E, 40},
      // Italian.
      {"Glicole etilenico 30%", E, 30},
      {"Glicole propilenico 35%", P, 35},
      {"Monoetilenglicole 25 %", E, 25},
      // Spanish.
      {"Etilenglicol 30 %", E, 30},
      {"Propilenglicol 35%", P, 35},
      {"Monopropilenglicol 40 %", P, 40},
      // Dutch.
      {"Ethyleenglycol 30%", E, 30},
      {"Monopropyleenglycol 35 %", P, 35},
      // Polish.
      {"Glikol etylenowy 35%", E, 35},
      {"Glikol propylenowy 40/60", P, 40},
      {"glikol monoetylenowy 30 %", E, 30},
      // Czech.
      {"Ethylenglykol 30 %", E, 30},
      {"Etylenglykol 25 %", E, 25},
      {"Propylenglykol 35 % obj.", P, 35},
      // Abbreviations.
      {"MPG 35", P, 35},
      {"MEG 30%", E, 30},
      {"EG 30 %", E, 30},
      {"PG 25%", P, 25},
      {"mpg 35 % vol", P, 35},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.name);
    const sizing::Liquid liquid = sizing::ParseLiquid(c.name);
    EXPECT_TRUE(liquid.known) << liquid.unreadable;
    EXPECT_EQ(c.kind, liquid.kind);
    EXPECT_DOUBLE_EQ(c.percent, liquid.percent);
  }
}

// What cannot be read with certainty is marked unread, never taken for water.
TEST(Liquids, NamesNotRead) {
  const struct {
    const char* name;
    const char* reason;
  } unread[] = {
      {"Glycol 30%", "does not say which glycol"},
      {"Glykol 35 %", "does not say which glycol"},
      {"Ethylene glycol", "gives no share"},
      {"Propylenglykol", "gives no share"},
      {"Ethylene glycol 130%", "not between 0 and 100"},
      {"Ethylene glycol 30% and more", "not a liquid this page knows"},
      {"Brine", "not a liquid this page knows"},
      {"Heizungswasser mit Frostschutz", "not a liquid this page knows"},
      {"Propylenglykol 35 Gew.-%", "by mass"},
      {"Ethylene glycol 30 wt%", "by mass"},
      {"Propylene glycol 35/60", "do not add up to 100"},
      {"Ethylene glycol 30 40", "more than one share"},
      {"Water 30%", "water with a share"},
      {"", "names no liquid"},
      {"Этиленгликоль 30%", "not a liquid this page knows"},
  };
  for (const auto& c : unread) {
    SCOPED_TRACE(c.name);
    const sizing::Liquid liquid = sizing::ParseLiquid(c.name);
    EXPECT_FALSE(liquid.known);
    EXPECT_NE(std::string::npos, liquid.unreadable.find(c.reason)) << liquid.unreadable;
  }
}

TEST(Liquids, ChosenInTheList) {
  EXPECT_EQ(P, sizing::ChosenLiquid("pg", 35).kind);
  EXPECT_EQ(35, sizing::ChosenLiquid("pg", 35).percent);
  EXPECT_TRUE(sizing::ChosenLiquid("water", 0).known);
  EXPECT_FALSE(sizing::ChosenLiquid("eg", 0).known);
  EXPECT_FALSE(sizing::ChosenLiquid("brine", 30).known);
  EXPECT_EQ("propylene glycol 35 % by volume", sizing::Describe(sizing::ChosenLiquid("pg", 35)));
}

}  // namespace

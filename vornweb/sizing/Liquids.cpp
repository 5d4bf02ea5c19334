#include "Liquids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace sizing {

namespace {

// One UTF-8 character at `at`: its code point, and `at` moved past it. A broken sequence gives
// U+FFFD and moves one byte on.
char32_t NextCodePoint(const std::string& text, size_t& at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + size_t(length) > text.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t code = length == 1 ? c : c & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + size_t(i)]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += size_t(length);
  return code;
}

// The accented letters of the languages read here, in both cases, by the plain letters they
// fold to (ä as a: "Äthylenglykol" is read as "athylenglykol").
const std::map<char32_t, std::string>& Folds() {
  static const std::map<char32_t, std::string> folds = [] {
    const struct {
      const char* accented;
      const char* plain;
    } groups[] = {{"àáâãäåāăąÀÁÂÃÄÅĀĂĄ", "a"}, {"çćčÇĆČ", "c"},   {"ďđĎĐ", "d"},          {"èéêëēęěÈÉÊËĒĘĚ", "e"},
                  {"ìíîïīÌÍÎÏĪ", "i"},       {"łŁ", "l"},       {"ñńňÑŃŇ", "n"},        {"òóôõöøōőÒÓÔÕÖØŌŐ", "o"},
                  {"řŘ", "r"},               {"śšŚŠ", "s"},     {"ťŤ", "t"},            {"ùúûüūůűÙÚÛÜŪŮŰ", "u"},
                  {"ýÿÝŸ", "y"},             {"źżžŹŻŽ", "z"},   {"ß", "ss"},            {"æÆ", "ae"},
                  {"œŒ", "oe"}};
    std::map<char32_t, std::string> map;
    for (const auto& group : groups) {
      const std::string accented = group.accented;
      for (size_t at = 0; at < accented.size();) map[NextCodePoint(accented, at)] = group.plain;
    }
    return map;
  }();
  return folds;
}

// Letters folded to lower-case ASCII; every other character kept as it is, a character that
// folds to nothing as '?', so that it stays an unknown part of a word.
std::string Fold(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const char32_t code = NextCodePoint(text, at);
    if (code < 0x80) {
      out += static_cast<char>(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
      continue;
    }
    const auto fold = Folds().find(code);
    out += fold != Folds().end() ? fold->second : "?";
  }
  return out;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || c == '?'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The glycols' names as they read with blanks and hyphens taken out and "mono" dropped, in the
// languages of the projects: English, German, French, Italian, Spanish, Dutch, Polish, Czech.
const std::map<std::string, LiquidKind>& GlycolNames() {
  static const std::map<std::string, LiquidKind> names = [] {
    std::map<std::string, LiquidKind> map;
    for (const char* name :
         {"ethyleneglycol", "ethylenglycol", "ethylenglykol", "athylenglykol", "aethylenglykol", "ethyleneglycole",
          "glycolethylenique", "glycoleethylenique", "glicoleetilenico", "glicoletilenico", "etilenglicole",
          "etilenglicol", "etilenoglicol", "glicoldeetileno", "ethyleenglycol", "ethyleenglykol", "glikoletylenowy",
          "etylenglikol", "etylenglykol", "eg", "meg"})
      map[name] = LiquidKind::EthyleneGlycol;
    for (const char* name :
         {"propyleneglycol", "propylenglycol", "propylenglykol", "propyleneglycole", "glycolpropylenique",
          "glycolepropylenique", "glicolepropilenico", "glicolpropilenico", "propilenglicole", "propilenglicol",
          "propilenoglicol", "glicoldepropileno", "propyleenglycol", "propyleenglykol", "glikolpropylenowy",
          "propylenglikol", "pg", "mpg"})
      map[name] = LiquidKind::PropyleneGlycol;
    return map;
  }();
  return names;
}

// Water in the same languages.
const std::set<std::string>& WaterNames() {
  static const std::set<std::string> names = {"water", "wasser", "eau", "acqua", "agua", "woda", "voda"};
  return names;
}

// "Glycol" without its kind.
const std::set<std::string>& BareGlycolNames() {
  static const std::set<std::string> names = {"glycol", "glykol", "glicole", "glicol", "glikol", "glycole"};
  return names;
}

// Words that say the share is by volume, and words that say it is by mass (not read: the
// properties here are by volume, and a share by mass taken for one by volume would be wrong).
const std::set<std::string>& VolumeWords() {
  static const std::set<std::string> words = {"vol", "volume", "by", "v", "obj", "objem", "objemu", "par", "en", "di", "in"};
  return words;
}
const std::set<std::string>& MassWords() {
  static const std::set<std::string> words = {"gew", "gewicht", "wt", "weight", "mass", "masse", "massa", "m", "hm", "w"};
  return words;
}

Liquid Unread(const std::string& reason) {
  Liquid liquid;
  liquid.known = false;
  liquid.unreadable = reason;
  return liquid;
}

double ReadNumber(const std::string& digits) {
  std::string dotted = digits;
  for (char& c : dotted)
    if (c == ',') c = '.';
  return std::strtod(dotted.c_str(), nullptr);
}

}  // namespace

Liquid ParseLiquid(const std::string& name) {
  std::string text = Fold(name);
  // "1,2-propylene glycol" names the same propylene glycol; its locants are no share.
  for (const char* locants : {"1,2-", "1.2-", "1,2 ", "1.2 "}) {
    const size_t at = text.find(locants);
    if (at != std::string::npos && text.find_first_not_of(' ') == at) text.erase(at, 4);
  }
  std::vector<std::string> words;
  std::vector<std::string> numbers;
  bool slash = false;
  for (size_t i = 0; i < text.size();) {
    if (IsLetter(text[i])) {
      size_t end = i;
      while (end < text.size() && IsLetter(text[end])) ++end;
      words.push_back(text.substr(i, end - i));
      i = end;
    } else if (IsDigit(text[i])) {
      // Digits with at most one decimal point or comma between digits.
      size_t end = i;
      bool point = false;
      while (end < text.size() && (IsDigit(text[end]) || (!point && (text[end] == '.' || text[end] == ',') &&
                                                            end + 1 < text.size() && IsDigit(text[end + 1])))) {
        if (!IsDigit(text[end])) point = true;
        ++end;
      }
      if (end - i > 8) return Unread("its number " + text.substr(i, end - i) + " is too long");
      numbers.push_back(text.substr(i, end - i));
      i = end;
    } else {
      if (text[i] == '/' && !numbers.empty()) slash = true;
      ++i;
    }
  }
  // The liquid's own words, and where water stands among them.
  std::string glued;
  bool waterFirst = false, waterNamed = false, byMass = false;
  for (const std::string& word : words) {
    if (MassWords().count(word)) {
      byMass = true;
    } else if (WaterNames().count(word)) {
      if (glued.empty()) waterFirst = true;
      waterNamed = true;
    } else if (!VolumeWords().count(word)) {
      glued += word;
    }
  }
  for (size_t at; (at = glued.find("mono")) != std::string::npos;) glued.erase(at, 4);
  if (glued.empty() && waterNamed) {
    if (!numbers.empty()) return Unread("water with a share is not a mixture this page knows");
    return Liquid();
  }
  if (glued.empty()) return Unread("it names no liquid");
  if (BareGlycolNames().count(glued)) return Unread("it does not say which glycol (ethylene or propylene)");
  const auto glycol = GlycolNames().find(glued);
  if (glycol == GlycolNames().end()) return Unread("it is not a liquid this page knows");
  if (byMass) return Unread("its share is by mass; the page needs the share by volume");
  Liquid liquid;
  liquid.kind = glycol->second;
  if (numbers.empty()) return Unread("it gives no share of glycol in percent");
  if (numbers.size() > 2 || (numbers.size() == 2 && !slash)) return Unread("it gives more than one share");
  double percent = ReadNumber(numbers[0]);
  if (numbers.size() == 2) {
    const double other = ReadNumber(numbers[1]);
    if (std::fabs(percent + other - 100) > 0.5) return Unread("its shares " + numbers[0] + "/" + numbers[1] + " do not add up to 100");
    if (waterFirst) percent = other;
  }
  if (!(percent > 0 && percent < 100)) return Unread("its share of glycol is not between 0 and 100 %");
  liquid.percent = percent;
  return liquid;
}

Liquid ChosenLiquid(const std::string& kind, double percent) {
  Liquid liquid;
  if (kind == "water") return liquid;
  if (kind != "eg" && kind != "pg") return Unread("no liquid was chosen");
  if (!(percent > 0 && percent < 100)) return Unread("its share of glycol is not between 0 and 100 %");
  liquid.kind = kind == "eg" ? LiquidKind::EthyleneGlycol : LiquidKind::PropyleneGlycol;
  liquid.percent = percent;
  return liquid;
}

std::string Describe(const Liquid& liquid) {
  if (liquid.kind == LiquidKind::Water) return "water";
  char share[32];
  std::snprintf(share, sizeof share, "%g", std::round(liquid.percent * 10) / 10);
  return std::string(liquid.kind == LiquidKind::EthyleneGlycol ? "ethylene glycol " : "propylene glycol ") + share +
         " % by volume";
}

}  // namespace sizing

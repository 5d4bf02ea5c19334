// Reading the catalogue with tinyxml2. Everything is checked before any file is written: an
// element or attribute that is not part of the format is an error, not something to skip, so a
// misspelt name cannot silently drop a figure.
#include "catalogue.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace productdb {

namespace {

class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  bool Read(Catalogue& catalogue, std::string& error);

 private:
  bool Fail(const tinyxml2::XMLNode* at, const std::string& sentence) {
    error_ = path_ + ", line " + std::to_string(at->GetLineNum()) + ": " + sentence;
    return false;
  }

  bool CheckAttributes(const tinyxml2::XMLElement* element, const std::set<std::string>& known);
  bool CheckNoText(const tinyxml2::XMLElement* element);
  bool Text(const tinyxml2::XMLElement* element, const char* name, std::string& value);
  bool Figure(const tinyxml2::XMLElement* element, const char* name, const std::string& what, double& value);
  bool Temperature(const tinyxml2::XMLElement* element, const char* name, std::optional<double>& value);
  bool ReadFamily(const tinyxml2::XMLElement* element, Family& family);
  bool ReadSize(const tinyxml2::XMLElement* element, const Family& family, Size& size);

  std::string path_;
  std::string error_;
  std::map<std::string, int> familyKeys_;   // key -> line
  std::map<std::string, int> productKeys_;  // key -> line
};

std::string Element(const tinyxml2::XMLElement* element) { return std::string("<") + element->Name() + ">"; }

bool IsFileNameKey(const std::string& key) {
  if (key.empty() || key[0] == '.') return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
  });
}

// A plain decimal number: strtod alone would also take "inf", "nan" and hexadecimal figures.
bool ParseDecimal(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

bool Reader::CheckAttributes(const tinyxml2::XMLElement* element, const std::set<std::string>& known) {
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    if (!known.count(a->Name()))
      return Fail(element, Element(element) + " has an unknown attribute \"" + a->Name() + "\".");
  }
  return true;
}

// Children other than elements: comments are welcome, text is not part of the format.
bool Reader::CheckNoText(const tinyxml2::XMLElement* element) {
  for (const tinyxml2::XMLNode* n = element->FirstChild(); n; n = n->NextSibling()) {
    if (n->ToText()) return Fail(n, Element(element) + " holds text, but the format keeps every value in attributes.");
  }
  return true;
}

bool Reader::Text(const tinyxml2::XMLElement* element, const char* name, std::string& value) {
  const char* text = element->Attribute(name);
  if (!text || !*text) return Fail(element, Element(element) + " lacks the value " + name + ".");
  value = text;
  return true;
}

bool Reader::Figure(const tinyxml2::XMLElement* element, const char* name, const std::string& what, double& value) {
  std::string text;
  if (!Text(element, name, text)) return false;
  if (!ParseDecimal(text, value)) return Fail(element, std::string(name) + " of " + what + " is \"" + text + "\", not a number.");
  if (!(value > 0)) return Fail(element, std::string(name) + " of " + what + " is " + text + ", but must be greater than 0.");
  return true;
}

// An optional temperature in °C: any plain decimal number within what liquids in pipes meet.
bool Reader::Temperature(const tinyxml2::XMLElement* element, const char* name, std::optional<double>& value) {
  const char* text = element->Attribute(name);
  if (!text) return true;
  double figure = 0;
  if (!ParseDecimal(text, figure) || figure < -100 || figure > 400)
    return Fail(element, std::string(name) + " is \"" + text + "\", not a temperature from -100 to 400 °C.");
  value = figure;
  return true;
}

bool Reader::ReadSize(const tinyxml2::XMLElement* element, const Family& family, Size& size) {
  static const std::set<std::string> kKnown = {
      "index", "key", "designation", "volume_l", "diameter_mm", "height_mm",
      "max_pressure_bar", "precharge_bar", "connection", "connection_dn_mm"};
  if (!CheckAttributes(element, kKnown) || !CheckNoText(element)) return false;
  if (const tinyxml2::XMLElement* child = element->FirstChildElement())
    return Fail(child, "Unknown element " + Element(child) + " in <size>.");
  size.line = element->GetLineNum();

  std::string index;
  if (!Text(element, "index", index)) return false;
  char* end = nullptr;
  errno = 0;
  const long value = index.find_first_not_of("0123456789") == std::string::npos ? std::strtol(index.c_str(), &end, 10) : 0;
  if (value < 1 || value > 100000 || errno != 0)
    return Fail(element, "index of a size of family " + family.key + " is \"" + index + "\", not a whole number from 1 on.");
  size.index = int(value);

  const std::string what = "size " + index + " of family " + family.key;
  if (!Text(element, "key", size.key) || !Text(element, "designation", size.designation) ||
      !Text(element, "connection", size.connection) || !Figure(element, "volume_l", what, size.volumeL) ||
      !Figure(element, "diameter_mm", what, size.diameterMm) || !Figure(element, "height_mm", what, size.heightMm) ||
      !Figure(element, "max_pressure_bar", what, size.maxPressureBar) ||
      !Figure(element, "precharge_bar", what, size.prechargeBar) ||
      !Figure(element, "connection_dn_mm", what, size.connectionDnMm))
    return false;
  if (size.prechargeBar >= size.maxPressureBar)
    return Fail(element, "The pre-charge of " + what + " is not below its maximum pressure.");

  const auto [first, added] = productKeys_.emplace(size.key, size.line);
  if (!added)
    return Fail(element, "The product key " + size.key + " appears twice (first on line " + std::to_string(first->second) + ").");
  return true;
}

bool Reader::ReadFamily(const tinyxml2::XMLElement* element, Family& family) {
  if (!CheckAttributes(element, {"key", "name", "qpd_class", "min_temperature_c", "max_temperature_c", "membrane_max_c"}) ||
      !CheckNoText(element))
    return false;
  family.line = element->GetLineNum();
  if (!Text(element, "key", family.key) || !Text(element, "name", family.name) ||
      !Text(element, "qpd_class", family.qpdClass) || !Temperature(element, "min_temperature_c", family.minTemperatureC) ||
      !Temperature(element, "max_temperature_c", family.maxTemperatureC) ||
      !Temperature(element, "membrane_max_c", family.membraneMaxC))
    return false;
  if (family.minTemperatureC && family.maxTemperatureC && *family.minTemperatureC >= *family.maxTemperatureC)
    return Fail(element, "The lowest temperature of family " + family.key + " is not below its highest.");
  if (!IsFileNameKey(family.key))
    return Fail(element, "The family key \"" + family.key +
                             "\" is no file name: use letters, digits, '-', '_' and '.' (not first).");
  const auto [first, added] = familyKeys_.emplace(family.key, family.line);
  if (!added)
    return Fail(element, "The family key " + family.key + " appears twice (first on line " + std::to_string(first->second) + ").");

  std::map<int, Size> sizes;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Name(), "size") != 0) return Fail(child, "Unknown element " + Element(child) + " in <family>.");
    Size size;
    if (!ReadSize(child, family, size)) return false;
    const auto [other, added] = sizes.emplace(size.index, size);
    if (!added)
      return Fail(child, "The size index " + std::to_string(size.index) + " appears twice in family " + family.key +
                             " (first on line " + std::to_string(other->second.line) + ").");
  }
  if (sizes.empty()) return Fail(element, "The family " + family.key + " holds no size.");
  int expected = 1;
  for (auto& [index, size] : sizes) {
    if (index != expected)
      return Fail(element, "The family " + family.key + " lacks the size index " + std::to_string(expected) +
                               ": the indices of its " + std::to_string(sizes.size()) + " sizes must run from 1 to " +
                               std::to_string(sizes.size()) + ".");
    family.sizes.push_back(std::move(size));
    ++expected;
  }
  return true;
}

bool Reader::Read(Catalogue& catalogue, std::string& error) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    error = "The catalogue " + path_ + " cannot be read: " + std::strerror(errno) + ".";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tinyxml2::XMLDocument document;
  if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
    error = "The catalogue " + path_ + " is no well-formed XML: " + document.ErrorStr();
    return false;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  if (!root) {
    error = "The catalogue " + path_ + " holds no <catalogue> element.";
    return false;
  }
  bool ok = true;
  if (std::strcmp(root->Name(), "catalogue") != 0) {
    ok = Fail(root, "The root element is " + Element(root) + ", not <catalogue>.");
  } else if (CheckAttributes(root, {"maker"}) && CheckNoText(root) && Text(root, "maker", catalogue.maker)) {
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); ok && child; child = child->NextSiblingElement()) {
      if (std::strcmp(child->Name(), "family") != 0) {
        ok = Fail(child, "Unknown element " + Element(child) + " in <catalogue>.");
        break;
      }
      catalogue.families.emplace_back();
      ok = ReadFamily(child, catalogue.families.back());
    }
    if (ok && catalogue.families.empty()) ok = Fail(root, "The catalogue holds no family.");
  } else {
    ok = false;
  }
  if (!ok) error = error_;
  return ok;
}

}  // namespace

bool LoadCatalogue(const std::string& path, Catalogue& catalogue, std::string& error) {
  catalogue = Catalogue();
  Reader reader(path);
  return reader.Read(catalogue, error);
}

}  // namespace productdb

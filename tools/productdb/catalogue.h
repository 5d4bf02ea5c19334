// The product catalogue (data/catalogue/*.xml): families of products and their sizes, read and
// checked so that every figure that reaches a product database is present and sound.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace productdb {

struct Size {
  int line = 0;  // where the size stands in the catalogue, for messages
  int index = 0;
  std::string key;
  std::string designation;
  double volumeL = 0;
  double diameterMm = 0;
  double heightMm = 0;
  double maxPressureBar = 0;
  double prechargeBar = 0;
  std::string connection;
  double connectionDnMm = 0;
};

struct Family {
  int line = 0;
  std::string key;
  std::string name;
  std::string qpdClass;
  // Temperature limits, °C: the vessel's range of operating temperatures and the highest
  // temperature its membrane takes for long. Optional in the file; absent means no limit.
  std::optional<double> minTemperatureC;
  std::optional<double> maxTemperatureC;
  std::optional<double> membraneMaxC;
  std::vector<Size> sizes;  // in index order, 1 to n
};

struct Catalogue {
  std::string maker;
  std::vector<Family> families;  // in the catalogue's order
};

// Reads and checks the catalogue at `path` (a Unix path). Texts stay UTF-8. False, with a
// sentence in `error` that names the file and line, when the file cannot be read or is not a
// well-formed catalogue.
bool LoadCatalogue(const std::string& path, Catalogue& catalogue, std::string& error);

}  // namespace productdb

// Product databases: files of the record-database library with one record per size of a product
// family, described by a data dictionary beside them (same base name, extension .ddq).
#pragma once

#include <string>
#include <vector>

#include "ProjectModel.h"

namespace zent {

// Attribute numbers of a product database record.
enum ProductAttribute : int {
  kFamilyKey = 2001,
  kFamilyName = 2002,
  kQpdClass = 2003,
  kSizeIndex = 2004,
  kProductKey = 2005,
  kDesignation = 2006,
  kNominalVolume = 2007,
  kDiameter = 2008,
  kHeight = 2009,
  kMaxPressure = 2010,
  kConnection = 2011,
  kConnectionDn = 2012,
  kPrecharge = 2013,
};

struct ProductFamily {
  std::string name;                // the family name of its first record
  std::vector<ProductSize> sizes;  // ascending by index
};

// "Z:\w\output.qpd" gives "Z:\w\output.ddq" (an extension is replaced, a missing one added).
std::string DictionaryOf(const std::string& databasePath);

// Reads the sizes of the family: the records whose family key is `familyKey` and whose QPD class
// is `className` (any letter case). `shown` names the data in sentences ("the product database
// Z:\w\output.qpd"). False with the status (10 for files that cannot be read or are damaged, 8
// for a family that is not there or not usable) and a sentence.
bool ReadProductFamily(const std::string& databasePath, const std::string& dictionaryPath, const std::string& shown,
                       const std::string& familyKey, const std::string& className, ProductFamily& family,
                       long& status, std::string& error);

}  // namespace zent

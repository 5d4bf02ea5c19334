// Reading a product family through the record-database library's reading interface.
#include "ProductDatabase.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "FileText.h"
#include "Status.h"
#include "Text.h"
#include "recbase.h"

namespace zent {

std::string DictionaryOf(const std::string& databasePath) {
  const size_t folder = databasePath.find_last_of("\\/:");
  const size_t dot = databasePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (folder == std::string::npos || dot > folder + 1);
  return (hasExtension ? databasePath.substr(0, dot) : databasePath) + ".ddq";
}

namespace {

std::string LastLibraryError() {
  char text[512] = "";
  rblasterror(text, sizeof text);
  return text[0] != '\0' ? text : "the record-database library gives no reason";
}

// The database open for reading, closed when it goes.
struct OpenDatabase {
  short handle = -1;
  ~OpenDatabase() {
    if (handle >= 0) rbclosedatabase(handle);
  }
};

struct Record {
  short database;
  rbrecord* record;

  std::string Text(int attribute) const {
    int count = 0;
    void* data = rbcopyatt(database, record, attribute, &count, nullptr, 0);
    std::string text;
    if (data != nullptr) {
      if (count > 0) text.assign(static_cast<const char*>(data), static_cast<size_t>(count));
      rbreleaseatt(data);
    }
    return Trim(text);
  }
  double Figure(int attribute) const {
    double value = 0.0;
    int count = 0;
    if (rbcopyatt(database, record, attribute, &count, &value, sizeof value) == nullptr || count < 1 ||
        !std::isfinite(value))
      return kNoFigure;
    return value;
  }
  bool Whole(int attribute, long& value) const {
    std::int32_t number = 0;
    int count = 0;
    if (rbcopyatt(database, record, attribute, &count, &number, sizeof number) == nullptr || count < 1) return false;
    value = number;
    return true;
  }
};

}  // namespace

bool ReadProductFamily(const std::string& databasePath, const std::string& dictionaryPath, const std::string& shown,
                       const std::string& familyKey, const std::string& className, ProductFamily& family,
                       long& status, std::string& error) {
  family = ProductFamily();
  status = kFileFailure;
  std::string why;
  if (!FileExists(databasePath, why)) {
    error = "The product database " + databasePath + " cannot be read: " + why + ".";
    return false;
  }
  if (!FileExists(dictionaryPath, why)) {
    error = "The data dictionary " + dictionaryPath + " of " + shown + " cannot be read: " + why + ".";
    return false;
  }
  OpenDatabase database;
  database.handle = rbopendatabase(dictionaryPath.c_str(), databasePath.c_str(), 0);
  if (database.handle < 0) {
    error = "The product database " + databasePath + " cannot be opened with its dictionary " + dictionaryPath +
            ": " + LastLibraryError() + ".";
    return false;
  }

  std::string otherClass;
  std::set<long> indexes;
  bool sizeWithoutIndex = false;
  long repeated = 0;
  for (rbrecord* r = rbfirstrec(database.handle); r != nullptr;) {
    const Record record{database.handle, r};
    if (record.Text(kFamilyKey) == familyKey) {
      const std::string recordClass = record.Text(kQpdClass);
      if (!EqualNoCase(recordClass, className)) {
        if (otherClass.empty()) otherClass = recordClass.empty() ? "(none)" : recordClass;
      } else {
        ProductSize size;
        if (!record.Whole(kSizeIndex, size.index)) sizeWithoutIndex = true;
        else if (!indexes.insert(size.index).second) repeated = size.index;
        if (family.sizes.empty()) family.name = record.Text(kFamilyName);
        size.productKey = record.Text(kProductKey);
        size.designation = record.Text(kDesignation);
        size.nominalVolume = record.Figure(kNominalVolume);
        size.diameter = record.Figure(kDiameter);
        size.height = record.Figure(kHeight);
        size.maxPressure = record.Figure(kMaxPressure);
        size.connection = record.Text(kConnection);
        size.connectionDn = record.Figure(kConnectionDn);
        size.precharge = record.Figure(kPrecharge);
        family.sizes.push_back(size);
      }
    }
    rbrecord* next = rbnextrec(database.handle, r);
    rbreleaserec(r);
    r = next;
  }
  // A walk that stops early leaves the reason of the damaged record; one that ends leaves 0.
  if (rblasterror(nullptr, 0) != 0) {
    error = "The product database " + databasePath + " is damaged: " + LastLibraryError() + ".";
    return false;
  }

  status = kBadRequest;
  if (family.sizes.empty()) {
    if (!otherClass.empty())
      error = "The product family " + familyKey + " of " + shown + " is of the QPD class " + otherClass + ", not of " +
              className + ".";
    else
      error = "The product family " + familyKey + " is not in " + shown + ".";
    return false;
  }
  if (sizeWithoutIndex) {
    error = "A size of the product family " + familyKey + " in " + shown + " has no size index (2004).";
    return false;
  }
  if (repeated != 0) {
    error = "The product family " + familyKey + " in " + shown + " has the size index " + std::to_string(repeated) +
            " twice.";
    return false;
  }
  for (const ProductSize& size : family.sizes)
    if (size.index < 1) {
      error = "The product family " + familyKey + " in " + shown + " has the size index " + std::to_string(size.index) +
              "; sizes are numbered from 1.";
      return false;
    }
  std::sort(family.sizes.begin(), family.sizes.end(),
            [](const ProductSize& a, const ProductSize& b) { return a.index < b.index; });
  status = kOk;
  return true;
}

}  // namespace zent

// Product databases and symbols as the configurator's side makes them: a data dictionary of the
// product schema, records through Recbase640.dll's writing interface, and a circle symbol made
// with Geomkit640.dll, in the form a bin variable takes it.
#pragma once

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geomkit.h"
#include "recbase.h"

namespace zent {
namespace test {

inline const char kProductDictionary[] =
    "RECBASE DICTIONARY 1\n"
    "attribute 2001 text   1 family_key\n"
    "attribute 2002 text   1 family_name\n"
    "attribute 2003 text   1 qpd_class\n"
    "attribute 2004 int32  4 size_index\n"
    "attribute 2005 text   1 product_key\n"
    "attribute 2006 text   1 designation\n"
    "attribute 2007 double 8 nominal_volume_l\n"
    "attribute 2008 double 8 diameter_mm\n"
    "attribute 2009 double 8 height_mm\n"
    "attribute 2010 double 8 max_pressure_bar\n"
    "attribute 2011 text   1 connection\n"
    "attribute 2012 double 8 connection_dn_mm\n"
    "attribute 2013 double 8 precharge_bar\n";

// One record; a size index of 0 leaves the attribute out.
struct SizeRecord {
  const char* family;
  const char* qpdClass;
  int index;
  const char* productKey;
  double volume;
  double diameter;
};

// The sizes that the tests place: the vessel family in two classes and its neighbours.
inline std::vector<SizeRecord> VesselRecords() {
  return {
      {"VX-EV-N", "hOtherComponentType", 1, "VX-EV-N-35", 35.0, 360.0},
      {"VX-DEA", "hDeaeratorType", 1, "VX-DEA-1", 2.0, 100.0},
      {"VX-EV-N", "hOtherComponentType", 3, "VX-EV-N-80", 80.0, 480.0},
      {"VX-EV-N", "hValveType", 7, "VX-EV-N-V", 1.0, 50.0},
      {"VX-EV-N", "hOtherComponentType", 2, "VX-EV-N-50", 50.0, 400.0},
      {"VX-BAD", "hOtherComponentType", 0, "VX-BAD-1", 1.0, 1.0},
      {"VX-TWICE", "hOtherComponentType", 1, "VX-TWICE-1", 1.0, 1.0},
      {"VX-TWICE", "hOtherComponentType", 1, "VX-TWICE-2", 1.0, 1.0},
  };
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

inline bool ReadBytes(const std::string& path, std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return true;
}

// Writes "<base>.ddq" and "<base>.qpd" (base: a Windows path without extension); false when the
// library refuses.
inline bool WriteProductDatabase(const std::string& base, const std::vector<SizeRecord>& records) {
  const std::string dictionary = base + ".ddq";
  if (!WriteBytes(dictionary, kProductDictionary)) return false;
  const short db = rbcreatedatabase(dictionary.c_str(), (base + ".qpd").c_str());
  if (db < 0) return false;
  bool ok = true;
  for (const SizeRecord& r : records) {
    rbrecord* record = rbnewrec(db);
    auto text = [&](int attribute, const std::string& value) {
      ok = ok && rbsetatt(db, record, attribute, static_cast<int>(value.size()), value.c_str()) >= 0;
    };
    auto figure = [&](int attribute, double value) { ok = ok && rbsetatt(db, record, attribute, 1, &value) >= 0; };
    text(2001, r.family);
    text(2002, std::string(r.family) + " vessels");
    text(2003, r.qpdClass);
    if (r.index != 0) {
      const std::int32_t index = r.index;
      ok = ok && rbsetatt(db, record, 2004, 1, &index) >= 0;
    }
    text(2005, r.productKey);
    text(2006, std::string("Size ") + std::to_string(r.index));
    figure(2007, r.volume);
    figure(2008, r.diameter);
    figure(2009, r.diameter * 1.5);
    figure(2010, 6.0);
    text(2011, "R 3/4");
    figure(2012, 20.0);
    figure(2013, 1.5);
    ok = ok && rbappendrec(db, record) >= 0;
    rbreleaserec(record);
  }
  return rbclosedatabase(db) >= 0 && ok;
}

// The bytes of a symbol of one circle around the origin in the plan, as hexadecimal text for a
// bin variable.
inline std::string CircleSymbolHex(double radius) {
  gm_model model;
  gm_model_init(&model);
  gm_circle(&model, 1, gm_point_t(0.0, 0.0, 0.0), gm_vector_t(0.0, 0.0, 1.0), radius);
  const unsigned char* bytes = static_cast<const unsigned char*>(model.data);
  std::string hex;
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < static_cast<size_t>(model.count) * GM_ELEMENT_SIZE; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  gm_model_release(&model);
  return hex;
}

// The registration request as the plug-in sends it, for a family and user code.
inline std::string AddRequest(const std::string& databaseFile, const std::string& familyKey,
                              const std::string& userCode, long symbolLength = 400) {
  return "<ManageProductData><Function><Name>Add</Name></Function><QPD><Filename>" + databaseFile +
         "</Filename></QPD><QPDClass><Name>hOtherComponentType</Name></QPDClass><Usercode>" + userCode +
         "</Usercode><Productfamilykey>" + familyKey +
         "</Productfamilykey><symbol><Source><gm_model><binvar>1</binvar></gm_model></Source><Length>" +
         std::to_string(symbolLength) + "</Length><ScalingMethod>Nonuniform</ScalingMethod></symbol></ManageProductData>";
}

// A new folder of the personality's temporary folder, with its separator.
inline std::string NewFolder(const std::string& name) {
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

}  // namespace test
}  // namespace zent

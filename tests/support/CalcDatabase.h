// Calculation databases for the tests and the benchmarks, written with the record library's
// writing interface and the dictionary that lies beside the built main module.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <recbase.h>
#include <win32personality.h>

struct CalcRecord {
  bool hasPosition;
  double position[3];
  bool hasFloor;
  short floor;
  bool hasPoints;
  std::vector<float> heights;  // one 36-byte point each, the height at bytes 8 to 11
};

inline CalcRecord CalcPoints(short floor, double z, std::vector<float> heights) {
  return CalcRecord{true, {0.0, 0.0, z}, true, floor, true, std::move(heights)};
}

// The dictionary beside the build's main module, as a Windows path.
inline std::string BuiltDictionaryPath() {
  const char* build = getenv("VORN_BUILD_DIR");
  return win32p::ToWindowsPath(std::string(build != nullptr ? build : ".") + "/plugin/ZentDUC.ddq");
}

// Writes `count` records, the i-th as `fill(i, record)` describes it, with the dictionary; ""
// when written, otherwise what failed.
template <typename Fill>
std::string WriteCalcRecords(const std::string& dictionaryPath, const std::string& databasePath, size_t count,
                             Fill fill) {
  const short database = rbcreatedatabase(dictionaryPath.c_str(), databasePath.c_str());
  if (database < 0) return "cannot create " + databasePath;
  std::string failure;
  CalcRecord r{};
  for (size_t n = 0; n < count; ++n) {
    fill(n, r);
    rbrecord* record = rbnewrec(database);
    if (record == nullptr) {
      failure = "no record";
      break;
    }
    std::vector<unsigned char> points(r.heights.size() * 36, 0);
    for (size_t i = 0; i < r.heights.size(); ++i) memcpy(&points[i * 36 + 8], &r.heights[i], sizeof(float));
    if ((r.hasPosition && rbsetatt(database, record, 1611, 3, r.position) != 0) ||
        (r.hasFloor && rbsetatt(database, record, 1102, 1, &r.floor) != 0) ||
        (r.hasPoints && !r.heights.empty() &&
         rbsetatt(database, record, 1610, int(r.heights.size()), points.data()) != 0) ||
        rbappendrec(database, record) != 0) {
      failure = "cannot write a record";
    }
    rbreleaserec(record);
    if (!failure.empty()) break;
  }
  if (rbclosedatabase(database) != 0 && failure.empty()) failure = "cannot close " + databasePath;
  return failure;
}

// The records with the dictionary beside the build's main module.
inline std::string WriteCalcDatabase(const std::string& databasePath, const std::vector<CalcRecord>& records) {
  return WriteCalcRecords(BuiltDictionaryPath(), databasePath, records.size(),
                          [&](size_t i, CalcRecord& record) { record = records[i]; });
}

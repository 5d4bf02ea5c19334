// Writing the calculation database: the records of a network into a file of the record-database
// library, with the data dictionary of calculation databases.
#pragma once

#include <string>
#include <vector>

#include "CalculationNetwork.h"

namespace zent {

// Attribute numbers of a calculation record.
constexpr int kCalcPartId = 1001;     // text: the part's handle
constexpr int kCalcSystemId = 1002;   // text: the system's ID
constexpr int kCalcPartType = 1003;   // 32-bit: the part's type id
constexpr int kCalcFloor = 1102;      // 16-bit: the floor ID of the part's drawing
constexpr int kCalcPoints = 1610;     // 36-byte elements, see EncodePoint
constexpr int kCalcPosition = 1611;   // three doubles: x, y, z of the part's reference point

constexpr int kPointSize = 36;
// One element of the points: x, y, z as floats relative to the record's position (bytes 0-11),
// the point's kind (12-15) and the number of its connection (16-19, -1 for none) as 32-bit
// integers, then sixteen zero bytes. Little-endian.
void EncodePoint(const CalculationPoint& point, const Point3& position, unsigned char (&element)[kPointSize]);

// Creates (or replaces) the file with one record per entry. False with a sentence when the
// dictionary, the folder or the file cannot be used; a file left half-written is removed.
bool WriteCalculationDatabase(const std::string& dictionaryPath, const std::string& databasePath,
                              const std::vector<CalculationRecord>& records, std::string& error);

}  // namespace zent

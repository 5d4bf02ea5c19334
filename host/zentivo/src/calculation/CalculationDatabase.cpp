// The calculation database through the record-database library's writing interface.
#include "CalculationDatabase.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "recbase.h"
#include "Text.h"
#include "WindowsPath.h"

namespace zent {

namespace {

template <typename T>
void Put(unsigned char* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder that will hold the file, without its last separator; "" for a bare name.
std::string ParentFolder(const std::string& path) {
  std::string folder = FolderOf(path);
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return folder;
}

// Sets one attribute; a text's elements are its characters.
bool Set(short database, rbrecord* record, int attribute, int count, const void* data) {
  return rbsetatt(database, record, attribute, count, data) >= 0;
}
bool SetText(short database, rbrecord* record, int attribute, const std::string& text) {
  return Set(database, record, attribute, static_cast<int>(text.size()), text.c_str());
}

bool WriteRecord(short database, const CalculationRecord& r, std::string& failed) {
  rbrecord* record = rbnewrec(database);
  if (record == nullptr) {
    failed = "a new record";
    return false;
  }
  const double position[3] = {r.position.x, r.position.y, r.position.z};
  std::vector<unsigned char> points(r.points.size() * kPointSize);
  for (size_t i = 0; i < r.points.size(); ++i) {
    unsigned char element[kPointSize];
    EncodePoint(r.points[i], r.position, element);
    std::memcpy(points.data() + i * kPointSize, element, kPointSize);
  }
  const std::int32_t type = static_cast<std::int32_t>(r.typeId);
  const short floor = r.floor;
  const char* failedAt = nullptr;
  if (!Set(database, record, kCalcPosition, 3, position)) failedAt = "its position (1611)";
  else if (!Set(database, record, kCalcFloor, 1, &floor)) failedAt = "its floor (1102)";
  else if (!Set(database, record, kCalcPoints, static_cast<int>(r.points.size()), points.data()))
    failedAt = "its points (1610)";
  else if (!SetText(database, record, kCalcPartId, FormatHandle(r.handle))) failedAt = "its part id (1001)";
  else if (!SetText(database, record, kCalcSystemId, r.systemId)) failedAt = "its system id (1002)";
  else if (!Set(database, record, kCalcPartType, 1, &type)) failedAt = "its part type (1003)";
  else if (rbappendrec(database, record) < 0) failedAt = "appending it";
  rbreleaserec(record);
  if (failedAt != nullptr) failed = "the record of the part " + FormatHandle(r.handle) + " failed at " + failedAt;
  return failedAt == nullptr;
}

}  // namespace

void EncodePoint(const CalculationPoint& point, const Point3& position, unsigned char (&element)[kPointSize]) {
  std::memset(element, 0, sizeof element);
  Put(element + 0, static_cast<float>(point.at.x - position.x));
  Put(element + 4, static_cast<float>(point.at.y - position.y));
  Put(element + 8, static_cast<float>(point.at.z - position.z));
  Put(element + 12, static_cast<std::int32_t>(point.kind));
  Put(element + 16, static_cast<std::int32_t>(point.connection));
}

bool WriteCalculationDatabase(const std::string& dictionaryPath, const std::string& databasePath,
                              const std::vector<CalculationRecord>& records, std::string& error) {
  const std::string folder = ParentFolder(databasePath);
  if (!folder.empty() && !IsFolder(folder)) {
    error = "The calculation database " + databasePath + " cannot be written: the folder " + folder +
            " does not exist.";
    return false;
  }
  const DWORD dictionary = GetFileAttributesA(dictionaryPath.c_str());
  if (dictionaryPath.empty() || dictionary == INVALID_FILE_ATTRIBUTES || (dictionary & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "The data dictionary of calculation databases " + dictionaryPath + " cannot be found.";
    return false;
  }
  const short database = rbcreatedatabase(dictionaryPath.c_str(), databasePath.c_str());
  if (database < 0) {
    error = "The calculation database " + databasePath + " cannot be created with the data dictionary " +
            dictionaryPath + ".";
    return false;
  }
  std::string failed;
  bool ok = true;
  for (const CalculationRecord& record : records)
    if (!WriteRecord(database, record, failed)) {
      ok = false;
      break;
    }
  const bool closed = rbclosedatabase(database) >= 0;
  if (ok && closed) return true;
  DeleteFileA(databasePath.c_str());
  error = "The calculation database " + databasePath + " cannot be written: " +
          (ok ? std::string("the file could not be completed") : failed) + ".";
  return false;
}

}  // namespace zent

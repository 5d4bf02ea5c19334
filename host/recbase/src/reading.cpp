// Reading a database: the header is checked when it opens; records are read one at a time,
// from the mapped file in quick-read mode and with ReadFile otherwise. Every length in the file
// is checked against the file's size before it is used; a damaged record ends the walk.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileformat.h"
#include "library.h"
#include "recbase.h"

namespace recbase {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kVerifyChecksums = false;  // lets a fuzzer reach what the checksums guard
#else
constexpr bool kVerifyChecksums = true;
#endif

// Reads `size` bytes at `offset`, which the caller has checked to lie within the file.
bool ReadAt(Database& db, uint64_t offset, size_t size, unsigned char* out) {
  if (db.view) {
    std::memcpy(out, db.view + offset, size);
    return true;
  }
  LARGE_INTEGER position;
  position.QuadPart = LONGLONG(offset);
  DWORD got = 0;
  return SetFilePointerEx(db.file, position, nullptr, FILE_BEGIN) &&
         ReadFile(db.file, out, DWORD(size), &got, nullptr) && got == size;
}

std::string RecordName(const Database& db, uint64_t index) {
  return "Record " + std::to_string(index + 1) + " of " + db.path;
}

// Checks the header against the file; a sentence when it does not fit.
std::string CheckHeader(const unsigned char* h, uint64_t fileSize, const std::string& path) {
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return "The file " + path + " is no record database.";
  if (ReadU32(h + 8) != kVersion) {
    return "The database " + path + " has version " + std::to_string(ReadU32(h + 8)) + "; this library reads version 1.";
  }
  if (ReadU32(h + 12) != kHeaderSize || (kVerifyChecksums && Crc32(h, 36) != ReadU32(h + 36))) {
    return "The header of the database " + path + " is damaged.";
  }
  const uint64_t recorded = ReadU64(h + 24);
  if (recorded > fileSize) {
    return "The database " + path + " is truncated: it has " + std::to_string(fileSize) + " of its " +
           std::to_string(recorded) + " bytes.";
  }
  if (recorded < fileSize) {
    return "The database " + path + " has " + std::to_string(fileSize - recorded) + " bytes after its end.";
  }
  const uint64_t count = ReadU64(h + 16);
  if (count > (fileSize - kHeaderSize) / (kRecordFrameSize + kMinimumBodySize)) {
    return "The database " + path + " claims more records than its size can hold.";
  }
  return "";
}

// Decodes the record at `offset`; null with the last error set when it is damaged.
rbrecord* ReadRecord(Database& db, uint64_t offset, uint64_t index) {
  const std::string name = RecordName(db, index);
  if (offset > db.fileSize || db.fileSize - offset < kRecordFrameSize) {
    return Fail(RB_ERR_FORMAT, name + " is missing: the file ends first.", static_cast<rbrecord*>(nullptr));
  }
  unsigned char frame[kRecordFrameSize];
  if (!ReadAt(db, offset, sizeof frame, frame)) {
    return Fail(RB_ERR_FILE, name + " cannot be read.", static_cast<rbrecord*>(nullptr));
  }
  const uint32_t length = ReadU32(frame);
  if (length < kMinimumBodySize || length > kMaximumBodySize || length > db.fileSize - offset - kRecordFrameSize) {
    return Fail(RB_ERR_FORMAT, name + " claims " + std::to_string(length) + " bytes, more than the file holds.",
                static_cast<rbrecord*>(nullptr));
  }
  std::vector<unsigned char> body(length);
  if (!ReadAt(db, offset + kRecordFrameSize, length, body.data())) {
    return Fail(RB_ERR_FILE, name + " cannot be read.", static_cast<rbrecord*>(nullptr));
  }
  if (kVerifyChecksums && Crc32(body.data(), length) != ReadU32(frame + 4)) {
    return Fail(RB_ERR_FORMAT, name + " is damaged: its checksum does not match.", static_cast<rbrecord*>(nullptr));
  }

  auto record = std::make_unique<rbrecord>();
  record->database = db.handle;
  record->fromFile = true;
  record->index = index;
  record->nextOffset = offset + kRecordFrameSize + length;
  const uint32_t attributes = ReadU32(body.data());
  size_t at = kMinimumBodySize;
  for (uint32_t i = 0; i < attributes; ++i) {
    if (length - at < kAttributeHeaderSize) {
      return Fail(RB_ERR_FORMAT, name + " ends inside its attribute " + std::to_string(i + 1) + ".",
                  static_cast<rbrecord*>(nullptr));
    }
    const int32_t number = int32_t(ReadU32(&body[at]));
    const uint32_t elementSize = ReadU32(&body[at + 4]);
    const uint32_t count = ReadU32(&body[at + 8]);
    at += kAttributeHeaderSize;
    const std::string which = name + ", attribute " + std::to_string(number);
    const Attribute* described = db.dictionary->Find(number);
    if (!described) {
      return Fail(RB_ERR_FORMAT, which + ", is not in the dictionary.", static_cast<rbrecord*>(nullptr));
    }
    if (elementSize != described->elementSize) {
      return Fail(RB_ERR_FORMAT,
                  which + ", has elements of " + std::to_string(elementSize) + " bytes where the dictionary says " +
                      std::to_string(described->elementSize) + ".",
                  static_cast<rbrecord*>(nullptr));
    }
    const uint64_t bytes = uint64_t(elementSize) * count;
    if (bytes > length - at) {
      return Fail(RB_ERR_FORMAT, which + ", claims more bytes than its record holds.", static_cast<rbrecord*>(nullptr));
    }
    if (record->Find(number)) {
      return Fail(RB_ERR_FORMAT, which + ", appears twice.", static_cast<rbrecord*>(nullptr));
    }
    if (count > 0) record->values.push_back({number, count, {body.begin() + long(at), body.begin() + long(at + bytes)}});
    at += size_t(bytes);
  }
  if (at != length) {
    return Fail(RB_ERR_FORMAT, name + " has bytes after its last attribute.", static_cast<rbrecord*>(nullptr));
  }
  AddRecord(record.get());
  return record.release();
}

Database* FindReading(short handle) {
  Database* db = FindDatabase(handle);
  if (db && db->writing) {
    return Fail(RB_ERR_MODE, "The database " + db->path + " is being written and cannot be read.",
                static_cast<Database*>(nullptr));
  }
  return db;
}

void EndQuickRead(Database& db) {
  if (db.view) UnmapViewOfFile(db.view);
  if (db.section) CloseHandle(db.section);
  db.view = nullptr;
  db.section = nullptr;
}

}  // namespace

// Closes a database opened for reading.
void CloseReading(Database& db) {
  EndQuickRead(db);
  CloseHandle(db.file);
  db.file = INVALID_HANDLE_VALUE;
}

}  // namespace recbase

using namespace recbase;

short rbopendatabase(const char* dictionaryPath, const char* databasePath, int mode) {
  auto lock = Lock();
  ClearError();
  if (!dictionaryPath || !databasePath) return Fail(RB_ERR_ARGUMENT, "A dictionary and a database path are needed.", short(RB_ERR_ARGUMENT));
  if (mode != 0) {
    return Fail(RB_ERR_ARGUMENT, "The database " + std::string(databasePath) + " cannot be opened in mode " +
                                     std::to_string(mode) + "; mode 0 reads.", short(RB_ERR_ARGUMENT));
  }
  auto dictionary = std::make_shared<Dictionary>();
  std::string error;
  if (!LoadDictionary(dictionaryPath, dictionary.get(), &error)) return Fail(RB_ERR_DICTIONARY, error, short(RB_ERR_DICTIONARY));

  auto db = std::make_unique<Database>();
  db->path = databasePath;
  db->dictionary = dictionary;
  db->file = CreateFileA(databasePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (db->file == INVALID_HANDLE_VALUE) {
    return Fail(RB_ERR_FILE, "The database " + db->path + " cannot be opened (Windows error " +
                                 std::to_string(GetLastError()) + ").", short(RB_ERR_FILE));
  }
  LARGE_INTEGER size;
  unsigned char header[kHeaderSize];
  DWORD got = 0;
  int code = RB_ERR_FILE;
  if (!GetFileSizeEx(db->file, &size)) {
    error = "The size of the database " + db->path + " cannot be read.";
  } else if (size.QuadPart == 0) {
    code = RB_ERR_FORMAT;
    error = "The database " + db->path + " is empty.";
  } else if (size.QuadPart < LONGLONG(kHeaderSize)) {
    code = RB_ERR_FORMAT;
    error = "The file " + db->path + " is too short for a record database.";
  } else if (!ReadFile(db->file, header, kHeaderSize, &got, nullptr) || got != kHeaderSize) {
    error = "The header of the database " + db->path + " cannot be read.";
  } else {
    code = RB_ERR_FORMAT;
    error = CheckHeader(header, uint64_t(size.QuadPart), db->path);
  }
  if (!error.empty()) {
    CloseHandle(db->file);
    return Fail(code, error, short(code));
  }
  db->fileSize = uint64_t(size.QuadPart);
  db->recordCount = ReadU64(header + 16);
  HANDLE file = db->file;
  short handle = AddDatabase(std::move(db));
  if (handle < 0) CloseHandle(file);
  return handle;
}

int rbbeginquickread(short database) {
  auto lock = Lock();
  ClearError();
  Database* db = FindReading(database);
  if (!db) return LastErrorCode();
  if (db->view) return 0;
  db->section = CreateFileMappingA(db->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (db->section) db->view = static_cast<const unsigned char*>(MapViewOfFile(db->section, FILE_MAP_READ, 0, 0, 0));
  if (!db->view) {
    const DWORD error = GetLastError();
    EndQuickRead(*db);
    return SetError(RB_ERR_FILE, "The database " + db->path + " cannot be mapped for quick reading (Windows error " +
                                     std::to_string(error) + ").");
  }
  return 0;
}

int rbendquick(short database) {
  auto lock = Lock();
  ClearError();
  Database* db = FindReading(database);
  if (!db) return LastErrorCode();
  if (!db->view) return SetError(RB_ERR_MODE, "The database " + db->path + " is not in quick-read mode.");
  EndQuickRead(*db);
  return 0;
}

rbrecord* rbfirstrec(short database) {
  auto lock = Lock();
  ClearError();
  Database* db = FindReading(database);
  if (!db || db->recordCount == 0) return nullptr;
  return ReadRecord(*db, kHeaderSize, 0);
}

rbrecord* rbnextrec(short database, rbrecord* record) {
  auto lock = Lock();
  ClearError();
  Database* db = FindReading(database);
  if (!db) return nullptr;
  if (!IsLiveRecord(record) || !record->fromFile || record->database != database) {
    return Fail(RB_ERR_HANDLE, "The record given is not one read from the database " + db->path + ".",
                static_cast<rbrecord*>(nullptr));
  }
  if (record->index + 1 < db->recordCount) return ReadRecord(*db, record->nextOffset, record->index + 1);
  if (record->nextOffset != db->fileSize) {
    return Fail(RB_ERR_FORMAT, "The database " + db->path + " has bytes after its last record.",
                static_cast<rbrecord*>(nullptr));
  }
  return nullptr;
}

void rbreleaserec(rbrecord* record) {
  auto lock = Lock();
  // Leaves the last error alone: a walk's reason to end survives the release that follows it.
  if (!record) return;
  if (!RemoveRecord(record)) {
    SetError(RB_ERR_HANDLE, "A record was released that is not live.");
    return;
  }
  delete record;
}

void* rbcopyatt(short database, rbrecord* record, int attribute, int* count, void* buffer, int bufferSize) {
  auto lock = Lock();
  ClearError();
  if (count) *count = 0;
  Database* db = FindDatabase(database);
  if (!db) return nullptr;
  if (!IsLiveRecord(record) || record->database != database) {
    return Fail(RB_ERR_HANDLE, "The record given is not a live record of the database " + db->path + ".",
                static_cast<void*>(nullptr));
  }
  const Value* value = record->Find(attribute);
  if (!value) return nullptr;
  const uint32_t elementSize = uint32_t(value->bytes.size() / value->count);
  if (buffer) {
    // Whole elements only, as many as the buffer holds.
    const uint32_t fits = bufferSize > 0 ? uint32_t(bufferSize) / elementSize : 0;
    const uint32_t n = std::min(value->count, fits);
    if (n == 0) return nullptr;
    std::memcpy(buffer, value->bytes.data(), size_t(n) * elementSize);
    if (count) *count = int(n);
    return buffer;
  }
  auto* array = new unsigned char[value->bytes.size()];
  std::memcpy(array, value->bytes.data(), value->bytes.size());
  AddArray(array);
  if (count) *count = int(value->count);
  return array;
}

void rbreleaseatt(void* attributeData) {
  auto lock = Lock();
  // Leaves the last error alone: a walk's reason to end survives the release that follows it.
  if (!attributeData) return;
  if (!RemoveArray(attributeData)) {
    SetError(RB_ERR_ARGUMENT, "An attribute array was released that the library did not hand out.");
    return;
  }
  delete[] static_cast<unsigned char*>(attributeData);
}

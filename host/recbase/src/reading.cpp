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

// Reads `size` bytes at `offset` with ReadFile; the caller has checked that they lie within the file.
bool ReadAt(Database& db, uint64_t offset, size_t size, unsigned char* out) {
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
    return "The database " + path + " has version " + std::to_string(ReadU32(h + 8)) + "; this library reads version " +
           std::to_string(kVersion) + ".";
  }
  if (ReadU32(h + 12) != kHeaderSize || (kVerifyChecksums && Crc32c(h, 36) != ReadU32(h + 36))) {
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

// The body length in the frame at `offset` when the frame and its body lie within the file; 0
// when they do not (a body is never shorter than kMinimumBodySize).
uint32_t FramedLength(const Database& db, const unsigned char* frame, uint64_t offset) {
  const uint32_t length = ReadU32(frame);
  if (length < kMinimumBodySize || length > kMaximumBodySize || length > db.fileSize - offset - kRecordFrameSize) return 0;
  return length;
}

// In quick-read mode: verifies the checksums of the record at `offset` (record `index`) and of
// the two after it, together, and extends the verified run over those that match, up to the
// first that does not or whose frame does not fit the file. The record at `offset` is verified
// afterwards when the run reaches past it. `offset` is a record's start, reached through the
// chain of records from the header, so every record start inside the run is one of its records.
void VerifyAhead(Database& db, uint64_t offset, uint64_t index) {
  const unsigned char* bodies[3];
  size_t sizes[3];
  uint32_t expected[3];
  uint64_t ends[3];
  int n = 0;
  for (uint64_t at = offset; n < 3 && index + uint64_t(n) < db.recordCount; ++n) {
    if (at > db.fileSize || db.fileSize - at < kRecordFrameSize) break;
    const uint32_t length = FramedLength(db, db.view + at, at);
    if (length == 0) break;
    bodies[n] = db.view + at + kRecordFrameSize;
    sizes[n] = length;
    expected[n] = ReadU32(db.view + at + 4);
    at += kRecordFrameSize + length;
    ends[n] = at;
  }
  if (n == 0) return;
  uint32_t crc[3];
  if (n == 3) {
    Crc32cOfThree(bodies, sizes, crc);
  } else {
    for (int i = 0; i < n; ++i) crc[i] = Crc32c(bodies[i], sizes[i]);
  }
  if (db.verifiedEnd != offset) db.verifiedBegin = db.verifiedEnd = offset;  // a new run
  for (int i = 0; i < n && crc[i] == expected[i]; ++i) db.verifiedEnd = ends[i];
}

bool ChecksumMatches(Database& db, uint64_t offset, uint64_t index, const unsigned char* body, uint32_t length,
                     uint32_t expected) {
  if (!kVerifyChecksums) return true;
  if (!db.view) return Crc32c(body, length) == expected;
  if (offset >= db.verifiedBegin && offset < db.verifiedEnd) return true;
  VerifyAhead(db, offset, index);
  return offset >= db.verifiedBegin && offset < db.verifiedEnd;
}

// Decodes the record at `offset`; null with the last error set when it is damaged. In quick-read
// mode the body is checked in the mapping and the record points at it there.
rbrecord* ReadRecord(Database& db, uint64_t offset, uint64_t index) {
  auto name = [&] { return RecordName(db, index); };
  if (offset > db.fileSize || db.fileSize - offset < kRecordFrameSize) {
    return Fail(RB_ERR_FORMAT, name() + " is missing: the file ends first.", static_cast<rbrecord*>(nullptr));
  }
  unsigned char frameCopy[kRecordFrameSize];
  const unsigned char* frame = db.view ? db.view + offset : frameCopy;
  if (!db.view && !ReadAt(db, offset, sizeof frameCopy, frameCopy)) {
    return Fail(RB_ERR_FILE, name() + " cannot be read.", static_cast<rbrecord*>(nullptr));
  }
  const uint32_t length = FramedLength(db, frame, offset);
  if (length == 0) {
    return Fail(RB_ERR_FORMAT, name() + " claims " + std::to_string(ReadU32(frame)) + " bytes, more than the file holds.",
                static_cast<rbrecord*>(nullptr));
  }

  // Released again on every failure below.
  struct Pending {
    rbrecord* record;
    ~Pending() {
      if (record) ReleaseRecord(record);
    }
  } pending{NewRecord(db.handle)};
  rbrecord* record = pending.record;
  const unsigned char* body;
  if (db.view) {
    body = db.view + offset + kRecordFrameSize;
  } else {
    record->data.resize(length);
    if (!ReadAt(db, offset + kRecordFrameSize, length, record->data.data())) {
      return Fail(RB_ERR_FILE, name() + " cannot be read.", static_cast<rbrecord*>(nullptr));
    }
    body = record->data.data();
  }
  if (!ChecksumMatches(db, offset, index, body, length, ReadU32(frame + 4))) {
    return Fail(RB_ERR_FORMAT, name() + " is damaged: its checksum does not match.", static_cast<rbrecord*>(nullptr));
  }

  record->fromFile = true;
  record->index = index;
  record->nextOffset = offset + kRecordFrameSize + length;
  const uint32_t attributes = ReadU32(body);
  size_t at = kMinimumBodySize;
  for (uint32_t i = 0; i < attributes; ++i) {
    if (length - at < kAttributeHeaderSize) {
      return Fail(RB_ERR_FORMAT, name() + " ends inside its attribute " + std::to_string(i + 1) + ".",
                  static_cast<rbrecord*>(nullptr));
    }
    const int32_t number = int32_t(ReadU32(body + at));
    const uint32_t elementSize = ReadU32(body + at + 4);
    const uint32_t count = ReadU32(body + at + 8);
    at += kAttributeHeaderSize;
    auto which = [&] { return name() + ", attribute " + std::to_string(number); };
    const Attribute* described = db.dictionary->Find(number);
    if (!described) {
      return Fail(RB_ERR_FORMAT, which() + ", is not in the dictionary.", static_cast<rbrecord*>(nullptr));
    }
    if (elementSize != described->elementSize) {
      return Fail(RB_ERR_FORMAT,
                  which() + ", has elements of " + std::to_string(elementSize) + " bytes where the dictionary says " +
                      std::to_string(described->elementSize) + ".",
                  static_cast<rbrecord*>(nullptr));
    }
    const uint64_t bytes = uint64_t(elementSize) * count;
    if (bytes > length - at) {
      return Fail(RB_ERR_FORMAT, which() + ", claims more bytes than its record holds.", static_cast<rbrecord*>(nullptr));
    }
    if (record->Find(number)) {
      return Fail(RB_ERR_FORMAT, which() + ", appears twice.", static_cast<rbrecord*>(nullptr));
    }
    if (count > 0) {
      record->values.emplace_back();
      rbrecord::Value& value = record->values.back();
      value.number = number;
      value.count = count;
      value.elementSize = elementSize;
      value.offset = at;
    }
    at += size_t(bytes);
  }
  if (at != length) {
    return Fail(RB_ERR_FORMAT, name() + " has bytes after its last attribute.", static_cast<rbrecord*>(nullptr));
  }
  if (db.view) {
    record->mapped = body;
    record->mappedLength = length;
  }
  pending.record = nullptr;
  return record;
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
  if (db.view) DetachRecords(db.handle);  // records outlive quick-read mode
  if (db.view) UnmapViewOfFile(db.view);
  if (db.section) CloseHandle(db.section);
  db.view = nullptr;
  db.section = nullptr;
  db.verifiedBegin = db.verifiedEnd = 0;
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
  if (!ReleaseRecord(record)) SetError(RB_ERR_HANDLE, "A record was released that is not live.");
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
  const rbrecord::Value* value = record->Find(attribute);
  if (!value) return nullptr;
  const uint32_t elementSize = value->elementSize;
  if (buffer) {
    // Whole elements only, as many as the buffer holds.
    const uint32_t fits = bufferSize > 0 ? uint32_t(bufferSize) / elementSize : 0;
    const uint32_t n = std::min(value->count, fits);
    if (n == 0) return nullptr;
    std::memcpy(buffer, record->Bytes(*value), size_t(n) * elementSize);
    if (count) *count = int(n);
    return buffer;
  }
  // A copy of the caller's own, also when the record or its database go first.
  void* array = NewArray(value->Size());
  std::memcpy(array, record->Bytes(*value), value->Size());
  if (count) *count = int(value->count);
  return array;
}

void rbreleaseatt(void* attributeData) {
  auto lock = Lock();
  // Leaves the last error alone: a walk's reason to end survives the release that follows it.
  if (!attributeData) return;
  if (!ReleaseArray(attributeData)) {
    SetError(RB_ERR_ARGUMENT, "An attribute array was released that the library did not hand out.");
  }
}

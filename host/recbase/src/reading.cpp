// Reading a database: the header is checked when it opens; records are read one at a time,
// from quick-read mode's block or with ReadFile. Every length in the file is checked against the
// file's size before it is used; a damaged record ends the walk.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileformat.h"
#include "library.h"
#include "quickread.h"
#include "recbase.h"

namespace recbase {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kVerifyChecksums = false;  // lets a fuzzer reach what the checksums guard
#else
constexpr bool kVerifyChecksums = true;
#endif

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

// What is wrong with a record that ends the walk.
enum class Damage {
  Missing, Unreadable, Length, Checksum, EndsInside, NotInDictionary, ElementSize, TooLong, Twice, Trailing, NoMemory
};

// Gives back the record that was being read and sets the sentence for `damage`, with the
// attribute and the numbers it names; null.
RECBASE_COLD rbrecord* Damaged(const Database& db, uint64_t index, rbrecord* record, Damage damage, int32_t attribute = 0,
                               uint64_t a = 0, uint64_t b = 0) {
  if (record) ReleaseRecord(record);
  const std::string name = RecordName(db, index);
  const std::string which = name + ", attribute " + std::to_string(attribute);
  std::string sentence;
  int code = RB_ERR_FORMAT;
  switch (damage) {
    case Damage::Missing: sentence = name + " is missing: the file ends first."; break;
    case Damage::Unreadable:
      code = RB_ERR_FILE;
      sentence = name + " cannot be read.";
      break;
    case Damage::Length: sentence = name + " claims " + std::to_string(a) + " bytes, more than the file holds."; break;
    case Damage::Checksum: sentence = name + " is damaged: its checksum does not match."; break;
    case Damage::EndsInside: sentence = name + " ends inside its attribute " + std::to_string(a) + "."; break;
    case Damage::NotInDictionary: sentence = which + ", is not in the dictionary."; break;
    case Damage::ElementSize:
      sentence = which + ", has elements of " + std::to_string(a) + " bytes where the dictionary says " + std::to_string(b) + ".";
      break;
    case Damage::TooLong: sentence = which + ", claims more bytes than its record holds."; break;
    case Damage::Twice: sentence = which + ", appears twice."; break;
    case Damage::Trailing: sentence = name + " has bytes after its last attribute."; break;
    case Damage::NoMemory:
      code = RB_ERR_MEMORY;
      sentence = "There is no memory to read " + name + ".";
      break;
  }
  return Fail(code, sentence, static_cast<rbrecord*>(nullptr));
}

// Whether the 12 bytes of an attribute header at `a` and `b` are the same.
inline bool SameHeader(const unsigned char* a, const unsigned char* b) {
  uint64_t a8, b8;
  uint32_t a4, b4;
  std::memcpy(&a8, a, 8);
  std::memcpy(&b8, b, 8);
  std::memcpy(&a4, a + 8, 4);
  std::memcpy(&b4, b + 8, 4);
  return ((a8 ^ b8) | (a4 ^ b4)) == 0;
}

// Decodes the attribute directory of `record` (record `index`) from its body and checks it;
// the record, or null with the last error set when it is damaged. Keeps the layout of a record
// with few attributes for the next one.
rbrecord* Decode(Database& db, uint64_t index, rbrecord* record, const unsigned char* body, uint32_t length) {
  const Dictionary& dictionary = *db.dictionary;
  // A stamp of this record's own marks the attributes it carries.
  if (++db.stamp == 0) {
    std::fill(db.seen.begin(), db.seen.end(), 0);
    db.stamp = 1;
  }
  const uint32_t stamp = db.stamp;
  uint32_t* seen = db.seen.data();
  const uint32_t attributes = ReadU32(body);
  Layout& layout = db.layout;
  layout.length = 0;  // none while this one is decoded
  size_t at = kMinimumBodySize;
  for (uint32_t i = 0; i < attributes; ++i) {
    if (length - at < kAttributeHeaderSize) return Damaged(db, index, record, Damage::EndsInside, 0, i + 1);
    const int32_t number = int32_t(ReadU32(body + at));
    const uint32_t elementSize = ReadU32(body + at + 4);
    const uint32_t count = ReadU32(body + at + 8);
    if (i < Layout::kAttributes) {
      layout.headers[i].at = uint32_t(at);
      std::memcpy(layout.headers[i].bytes, body + at, kAttributeHeaderSize);
    }
    at += kAttributeHeaderSize;
    const int described = dictionary.IndexOf(number);
    if (described < 0) return Damaged(db, index, record, Damage::NotInDictionary, number);
    const uint32_t expectedSize = dictionary.attributes[size_t(described)].elementSize;
    if (elementSize != expectedSize) return Damaged(db, index, record, Damage::ElementSize, number, elementSize, expectedSize);
    const uint64_t bytes = uint64_t(elementSize) * count;
    if (bytes > length - at) return Damaged(db, index, record, Damage::TooLong, number);
    if (seen[described] == stamp) return Damaged(db, index, record, Damage::Twice, number);
    seen[described] = stamp;
    if (count > 0) {
      // Field by field: a Value built whole on the stack and copied in costs a stalled load.
      rbrecord::Value& value = record->AddValue();
      value.number = number;
      value.count = count;
      value.elementSize = elementSize;
      value.offset = uint32_t(at);
    }
    at += size_t(bytes);
  }
  if (at != length) return Damaged(db, index, record, Damage::Trailing);
  if (attributes <= Layout::kAttributes && record->valueCount <= rbrecord::kInlineValues) {
    layout.length = length;
    layout.attributes = attributes;
    layout.valueCount = record->valueCount;
    std::copy(record->inlineValues, record->inlineValues + record->valueCount, layout.values);
  }
  return record;
}

// Detaches the records of the walk from the current block, which is about to be filled anew,
// given back or freed.
void DetachRecords(Database& db) {
  if (!db.current) return;
  const Block& block = *db.current;
  ForEachLiveRecord([&](rbrecord& record) {
    if (record.borrowed && block.Borrows(record.borrowed)) record.Detach();
  });
}

// A file this small is read in one block, with no helper to start.
constexpr uint64_t kReadAheadFrom = 512 * 1024;

// Makes the block that holds the record at `offset` (record `index`) the current one: the next
// one the helper read when the walk goes on in order, else one read here (a walk begun anew
// starts the helper anew). Leaves a block that does not hold the record when there is none.
void Advance(Database& db, uint64_t offset, uint64_t index) {
  if (db.current) {
    DetachRecords(db);
    if (db.ahead.Owns(db.current)) db.ahead.Release();
    db.current = nullptr;
  }
  // The helper and the walk never read the file at the same time.
  if (!db.ahead.Running() || db.ahead.NextOffset() != offset) {
    db.ahead.Stop();
    if (db.fileSize - std::min(offset, db.fileSize) > kReadAheadFrom)
      db.ahead.Start(db.file, db.fileSize, db.recordCount, offset, index, kVerifyChecksums);
  }
  if (db.ahead.Running()) {
    const Block* next = db.ahead.Next();
    if (next && next->Holds(offset)) {
      db.current = next;
      return;
    }
    // The helper has stopped here: the record is damaged, or the file cannot be read.
    if (next) db.ahead.Release();
  }
  FillBlock(db.file, db.fileSize, db.recordCount, offset, index, kVerifyChecksums, &db.block);
  db.current = &db.block;
}

// Decodes the record at `offset`; null with the last error set when it is damaged. In quick-read
// mode a record that the block holds is taken from there and refers to its body there; one that
// the block cannot hold, being damaged, is read as a plain walk reads it, which finds what is wrong.
rbrecord* ReadRecord(Database& db, uint64_t offset, uint64_t index) {
  rbrecord* record;
  const unsigned char* body;
  uint32_t length;
  if (db.quick && !(db.current && db.current->Holds(offset))) Advance(db, offset, index);
  if (db.quick && db.current->Holds(offset)) {
    const Block& block = *db.current;
    const unsigned char* frame = block.At(offset);
    length = ReadU32(frame);  // checked when the block was filled
    body = frame + kRecordFrameSize;
    if (offset + kRecordFrameSize + length > block.verifiedEnd && kVerifyChecksums &&
        Crc32c(body, length) != ReadU32(frame + 4)) {
      return Damaged(db, index, nullptr, Damage::Checksum);
    }
    record = NewRecord(db.handle);
    if (!record) return Damaged(db, index, nullptr, Damage::NoMemory);
    record->borrowed = body;
    record->borrowedLength = length;
  } else {
    if (offset > db.fileSize || db.fileSize - offset < kRecordFrameSize) return Damaged(db, index, nullptr, Damage::Missing);
    unsigned char frame[kRecordFrameSize];
    if (!ReadAt(db.file, offset, sizeof frame, frame)) return Damaged(db, index, nullptr, Damage::Unreadable);
    length = FramedLength(db.fileSize, frame, offset);
    if (length == 0) return Damaged(db, index, nullptr, Damage::Length, 0, ReadU32(frame));
    record = NewRecord(db.handle);
    if (!record) return Damaged(db, index, nullptr, Damage::NoMemory);
    record->data.resize(length);
    if (!ReadAt(db.file, offset + kRecordFrameSize, length, record->data.data())) {
      return Damaged(db, index, record, Damage::Unreadable);
    }
    body = record->data.data();
    if (kVerifyChecksums && Crc32c(body, length) != ReadU32(frame + 4)) return Damaged(db, index, record, Damage::Checksum);
  }

  record->fromFile = true;
  record->index = index;
  record->nextOffset = offset + kRecordFrameSize + length;
  // Records mostly repeat the layout of the one before: the same attribute headers at the same
  // places in a body of the same length. Such a record is as valid as that one was, and its
  // directory is that one's.
  const Layout& layout = db.layout;
  if (length == layout.length && ReadU32(body) == layout.attributes) {
    bool same = true;
    for (uint32_t i = 0; i < layout.attributes; ++i) same &= SameHeader(body + layout.headers[i].at, layout.headers[i].bytes);
    if (same) {
      std::copy(layout.values, layout.values + layout.valueCount, record->inlineValues);
      record->valueCount = layout.valueCount;
      return record;
    }
  }
  return Decode(db, index, record, body, length);
}

RECBASE_COLD Database* BeingWritten(const Database& db) {
  return Fail(RB_ERR_MODE, "The database " + db.path + " is being written and cannot be read.",
              static_cast<Database*>(nullptr));
}

RECBASE_COLD rbrecord* NotReadFrom(const Database& db) {
  return Fail(RB_ERR_HANDLE, "The record given is not one read from the database " + db.path + ".",
              static_cast<rbrecord*>(nullptr));
}

RECBASE_COLD rbrecord* BytesAfterLastRecord(const Database& db) {
  return Fail(RB_ERR_FORMAT, "The database " + db.path + " has bytes after its last record.",
              static_cast<rbrecord*>(nullptr));
}

RECBASE_COLD void ReleasedRecordNotLive() { SetError(RB_ERR_HANDLE, "A record was released that is not live."); }

inline Database* FindReading(short handle) {
  Database* db = FindDatabase(handle);
  if (db && db->writing) return BeingWritten(*db);
  return db;
}

void EndQuickRead(Database& db, Guard& guard) {
  db.ahead.Stop();
  DetachRecords(db);  // records outlive quick-read mode
  db.current = nullptr;
  db.ahead.Free();
  db.block.Free();
  db.quick = false;
  EndPass(db, guard);
}

}  // namespace

// Closes a database opened for reading.
void CloseReading(Database& db, Guard& guard) {
  EndQuickRead(db, guard);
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
  db->seen.assign(dictionary->attributes.size(), 0);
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
  db->quick = true;  // the block is read when the walk reaches it
  StartPass(*db, lock);
  return 0;
}

int rbendquick(short database) {
  auto lock = Lock();
  ClearError();
  Database* db = FindReading(database);
  if (!db) return LastErrorCode();
  if (!db->quick) return SetError(RB_ERR_MODE, "The database " + db->path + " is not in quick-read mode.");
  EndQuickRead(*db, lock);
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
  const rbrecord* live = LiveRecord(record);
  if (!live || !live->fromFile || live->database != database) return NotReadFrom(*db);
  if (live->index + 1 < db->recordCount) return ReadRecord(*db, live->nextOffset, live->index + 1);
  if (live->nextOffset != db->fileSize) return BytesAfterLastRecord(*db);
  return nullptr;
}

void rbreleaserec(rbrecord* record) {
  auto lock = Lock();
  // Leaves the last error alone: a walk's reason to end survives the release that follows it.
  if (record && !ReleaseRecord(record)) ReleasedRecordNotLive();
}

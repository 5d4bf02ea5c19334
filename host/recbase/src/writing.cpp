// Writing a database: records are buffered and written sequentially; the header, with the
// record count, the file's size and the magic, is written last, when the database closes.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "fileformat.h"
#include "library.h"
#include "recbase.h"

namespace recbase {

namespace {

// A threshold, not a limit: rbappendrec flushes once the buffer has reached this size, so one
// large record can take it far beyond.
constexpr size_t kBufferSize = 256 * 1024;

// Null means the last error holds the reason, which callers return through LastErrorCode().
Database* FindWriting(short handle) {
  Database* db = FindDatabase(handle);
  if (db && !db->writing) {
    return Fail(RB_ERR_MODE, "The database " + db->path + " is open for reading and cannot be written.",
                static_cast<Database*>(nullptr));
  }
  return db;
}

// A short write counts as a failure. The size fits a DWORD: the buffer holds less than kBufferSize
// before an append, which adds one record of at most 1 GiB and its frame.
bool WriteAll(HANDLE file, const unsigned char* data, size_t size) {
  DWORD written = 0;
  return WriteFile(file, data, DWORD(size), &written, nullptr) && written == size;
}

// Writes out the buffer; a failure sticks, so the database's close reports it.
int Flush(Database& db) {
  if (!db.writeFailed && !db.buffer.empty() && !WriteAll(db.file, db.buffer.data(), db.buffer.size())) {
    db.writeFailed = true;
    // Read before anything else is called, since later calls may overwrite the thread's error
    // code.
    const DWORD error = GetLastError();
    db.buffer.clear();
    return SetError(RB_ERR_FILE, "The database " + db.path + " cannot be written (Windows error " +
                                     std::to_string(error) + ").");
  }
  // Clearing keeps the vector's room for the records that follow. After a failed write the bytes
  // are dropped too, as nothing more is written to this file.
  db.buffer.clear();
  return db.writeFailed ? SetError(RB_ERR_FILE, "An earlier write of the database " + db.path + " failed.") : 0;
}

}  // namespace

// Writes the buffered rest, then the header over its zeroed place. When the flush fails the header
// is left out, so CheckHeader refuses the file by its magic. The file is closed on every path, and
// the first error is the result.
int FinishWriting(Database& db) {
  int result = Flush(db);
  if (result == 0) {
    // Zeroed because bytes 32 to 35 are not set below, yet the checksum covers them.
    unsigned char header[kHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    WriteU32(header + 8, kVersion);
    WriteU32(header + 12, kHeaderSize);
    WriteU64(header + 16, db.recordCount);
    WriteU64(header + 24, db.fileSize);
    // Must come after the other fields: it covers bytes 0 to 35, the same range CheckHeader
    // verifies.
    WriteU32(header + 36, Crc32c(header, 36));
    LARGE_INTEGER start;
    start.QuadPart = 0;
    // The records left the file position at the end, so it goes back to 0 before the header is
    // written.
    if (!SetFilePointerEx(db.file, start, nullptr, FILE_BEGIN) || !WriteAll(db.file, header, sizeof header) ||
        !FlushFileBuffers(db.file)) {
      result = SetError(RB_ERR_FILE, "The header of the database " + db.path + " cannot be written (Windows error " +
                                         std::to_string(GetLastError()) + ").");
    }
  }
  CloseHandle(db.file);
  db.file = INVALID_HANDLE_VALUE;
  return result;
}

}  // namespace recbase

using namespace recbase;

short rbcreatedatabase(const char* dictionaryPath, const char* databasePath) {
  auto lock = Lock();
  ClearError();
  if (!dictionaryPath || !databasePath) return Fail(RB_ERR_ARGUMENT, "A dictionary and a database path are needed.", short(RB_ERR_ARGUMENT));
  auto dictionary = std::make_shared<Dictionary>();
  std::string error;
  // Loaded before the file is created: CREATE_ALWAYS empties an existing file, and a bad
  // dictionary should not cost the caller that one.
  if (!LoadDictionary(dictionaryPath, dictionary.get(), &error)) return Fail(RB_ERR_DICTIONARY, error, short(RB_ERR_DICTIONARY));

  auto db = std::make_unique<Database>();
  db->writing = true;
  db->path = databasePath;
  db->dictionary = dictionary;
  // Written in place: the zero magic keeps the file unreadable until it is complete.
  db->file = CreateFileA(databasePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (db->file == INVALID_HANDLE_VALUE) {
    return Fail(RB_ERR_FILE, "The database " + db->path + " cannot be created (Windows error " +
                                 std::to_string(GetLastError()) + ").", short(RB_ERR_FILE));
  }
  db->buffer.reserve(kBufferSize);
  // Holds the header's place, so the first record lands at kHeaderSize, where rbfirstrec looks for
  // it. fileSize counts these bytes from the start.
  db->buffer.assign(kHeaderSize, 0);
  db->fileSize = kHeaderSize;
  // Kept aside because db is null after the move, and the file must still be closed when no handle
  // is given.
  HANDLE file = db->file;
  short handle = AddDatabase(std::move(db));
  if (handle < 0) CloseHandle(file);
  return handle;
}

rbrecord* rbnewrec(short database) {
  auto lock = Lock();
  ClearError();
  // Either mode will do: a record made for a database open for reading can still be filled and
  // appended to another one.
  if (!FindDatabase(database)) return nullptr;
  rbrecord* record = NewRecord(database);
  return record ? record : Fail(RB_ERR_MEMORY, "There is no memory for a new record.", static_cast<rbrecord*>(nullptr));
}

// Replaces all elements of one attribute, or removes it when count is 0. The new elements go last:
// with A at 0 (4 bytes), B at 4 (8 bytes) and C at 12 (2 bytes), setting B to 8 new bytes moves C
// to 4 and puts B at 6. A refused call leaves the attributes as they were.
int rbsetatt(short database, rbrecord* record, int attribute, int count, const void* data) {
  auto lock = Lock();
  ClearError();
  Database* db = FindDatabase(database);
  if (!db) return LastErrorCode();
  record = RecordOf(*db, record);
  if (!record) return LastErrorCode();
  const Attribute* described = DescribedAttribute(*db, attribute);
  if (!described) return LastErrorCode();
  if (count < 0 || (count > 0 && !data)) {
    return SetError(RB_ERR_ARGUMENT, "Attribute " + std::to_string(attribute) + " cannot take " + std::to_string(count) +
                                         (data ? " elements." : " elements from no data."));
  }
  // Widened before multiplying, so a large count cannot wrap; count is known not to be negative
  // here.
  const uint64_t bytes = uint64_t(count) * described->elementSize;
  if (bytes > kMaximumBodySize / 2) {
    return SetError(RB_ERR_ARGUMENT, "Attribute " + std::to_string(attribute) + " cannot take " + std::to_string(count) +
                                         " elements: a record holds at most 1 GiB.");
  }
  // The old elements leave the record's bytes; those after them move down.
  record->Detach();
  const rbrecord::Value* old = record->Find(attribute);
  const size_t oldSize = old ? old->Size() : 0;
  // The room the old elements give up counts for the new ones. In a record read from a file, data
  // also holds the attribute headers, and they count here as well.
  if (record->data.size() - oldSize + bytes > kMaximumBodySize) {
    return SetError(RB_ERR_ARGUMENT, "Attribute " + std::to_string(attribute) + " cannot take " + std::to_string(count) +
                                         " elements: a record holds at most 1 GiB.");
  }
  if (old) {
    // Copied because RemoveValue shifts the directory, after which old no longer refers to this
    // attribute.
    const uint32_t from = old->offset;
    record->data.erase(record->data.begin() + long(from), record->data.begin() + long(from + oldSize));
    record->RemoveValue(uint32_t(old - record->Values()));
    // Fetched again: going from ten values to nine moves the directory from moreValues back to
    // inlineValues.
    rbrecord::Value* values = record->Values();
    for (uint32_t i = 0; i < record->valueCount; ++i)
      if (values[i].offset > from) values[i].offset -= uint32_t(oldSize);
  }
  // No elements leave the record without the attribute.
  if (count > 0) {
    const auto* p = static_cast<const unsigned char*>(data);
    rbrecord::Value& value = record->AddValue();
    value.number = attribute;
    value.count = uint32_t(count);
    value.elementSize = described->elementSize;
    // Taken before the insert, while the size is still where the new elements will start.
    value.offset = uint32_t(record->data.size());
    record->data.insert(record->data.end(), p, p + bytes);
  }
  return 0;
}

// Copies the record into the buffer as frame, count and attributes. A first pass checks and
// measures it, so a refused record leaves buffer and counts untouched. The record stays live and
// can be changed and appended again.
int rbappendrec(short database, rbrecord* record) {
  auto lock = Lock();
  ClearError();
  Database* db = FindWriting(database);
  if (!db) return LastErrorCode();
  record = LiveRecord(record);
  if (!record) return SetError(RB_ERR_HANDLE, "The record given to append to " + db->path + " is not live.");
  if (db->writeFailed) return SetError(RB_ERR_FILE, "An earlier write of the database " + db->path + " failed.");

  // A record of another database may be appended when this dictionary describes it alike.
  const rbrecord::Value* values = record->Values();
  const rbrecord::Value* valuesEnd = values + record->valueCount;
  // Two attributes of 4 and 10 bytes give kMinimumBodySize + 2 * 12 + 14. The sum has 64 bits, so
  // the limit is checked before the length is narrowed for the frame.
  uint64_t length = kMinimumBodySize;
  for (const rbrecord::Value* v = values; v != valuesEnd; ++v) {
    const Attribute* described = db->dictionary->Find(v->number);
    if (!described || described->elementSize != v->elementSize) {
      return SetError(RB_ERR_DICTIONARY, "Attribute " + std::to_string(v->number) + " of the record does not fit the dictionary of " +
                                             db->path + ".");
    }
    length += kAttributeHeaderSize + v->Size();
  }
  if (length > kMaximumBodySize) {
    return SetError(RB_ERR_ARGUMENT, "The record is too large for the database " + db->path + ": a record holds at most 1 GiB.");
  }

  std::vector<unsigned char>& out = db->buffer;
  const size_t start = out.size();
  out.resize(start + kRecordFrameSize + size_t(length));
  // Taken only after the resize, which may move the buffer.
  unsigned char* body = &out[start + kRecordFrameSize];
  WriteU32(body, record->valueCount);
  size_t at = kMinimumBodySize;
  for (const rbrecord::Value* v = values; v != valuesEnd; ++v) {
    WriteU32(body + at, uint32_t(v->number));
    WriteU32(body + at + 4, v->elementSize);
    WriteU32(body + at + 8, v->count);
    std::memcpy(body + at + kAttributeHeaderSize, record->Bytes(*v), v->Size());
    at += kAttributeHeaderSize + v->Size();
  }
  // The frame is filled last because its checksum needs the finished body. It covers the body
  // alone, not the length, just as ReadRecord checks it.
  WriteU32(&out[start], uint32_t(length));
  WriteU32(&out[start + 4], Crc32c(body, size_t(length)));
  // Both counts include records still in the buffer. If their write fails, writeFailed keeps
  // FinishWriting from recording them in a header.
  db->fileSize += kRecordFrameSize + length;
  ++db->recordCount;
  return out.size() >= kBufferSize ? Flush(*db) : 0;
}

int rbclosedatabase(short database) {
  auto lock = Lock();
  ClearError();
  Database* db = FindDatabase(database);
  if (!db) return LastErrorCode();
  // Only writing can fail here. The database is removed even then, so an error from closing does
  // not leave the handle open for another try.
  int result = 0;
  if (db->writing) result = FinishWriting(*db);
  else CloseReading(*db, lock);
  RemoveDatabase(database);
  return result;
}

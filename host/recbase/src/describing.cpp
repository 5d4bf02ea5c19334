// The dictionary and the values of records as tools show them to people.
#include <algorithm>
#include <string>

#include "library.h"
#include "recbase.h"

using namespace recbase;

namespace {

// Copies `text` into a caller's buffer, cut and terminated.
void CopyOut(const std::string& text, char* out, int outSize) {
  // A caller may pass null or a size of 0 for text it does not want.
  if (!out || outSize <= 0) return;
  // One byte is kept for the terminator: "height" into 4 bytes becomes "hei".
  const size_t n = std::min(text.size(), size_t(outSize - 1));
  text.copy(out, n);
  out[n] = '\0';
}

}  // namespace

int rbattcount(short database) {
  auto lock = Lock();
  ClearError();
  Database* db = FindDatabase(database);
  return db ? int(db->dictionary->attributes.size()) : LastErrorCode();
}

// `index` is a position in the file's order, from 0 to one less than the count, not the attribute
// number, which comes back in `number`.
int rbattinfo(short database, int index, int* number, char* name, int nameSize) {
  auto lock = Lock();
  ClearError();
  Database* db = FindDatabase(database);
  if (!db) return LastErrorCode();
  const auto& attributes = db->dictionary->attributes;
  if (index < 0 || size_t(index) >= attributes.size()) {
    return SetError(RB_ERR_ARGUMENT, "The dictionary of " + db->path + " has no attribute at index " + std::to_string(index) + ".");
  }
  if (number) *number = attributes[size_t(index)].number;
  CopyOut(attributes[size_t(index)].name, name, nameSize);
  return 0;
}

int rbformatatt(short database, rbrecord* record, int attribute, char* text, int textSize) {
  auto lock = Lock();
  ClearError();
  // Emptied before the checks, so that a failing call or a record without the attribute leaves no
  // old text behind.
  CopyOut("", text, textSize);
  Database* db = FindDatabase(database);
  if (!db) return LastErrorCode();
  record = RecordOf(*db, record);
  if (!record) return LastErrorCode();
  const Attribute* described = DescribedAttribute(*db, attribute);
  if (!described) return LastErrorCode();
  const rbrecord::Value* value = record->Find(attribute);
  if (!value) return 0;
  const std::string formatted = FormatValues(*described, record->Bytes(*value), value->count);
  CopyOut(formatted, text, textSize);
  // The full length, not the cut one: 10 characters into 8 bytes store 7 and return 10, which
  // tells the caller that text was lost.
  return int(std::min<size_t>(formatted.size(), 0x7FFFFFFF));
}

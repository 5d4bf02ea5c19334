// Fuzz target of the database reader: the input is written to a file and walked as the plug-in
// walks the calculation database, in quick-read mode and again with plain reads, the first record
// kept to the end of the walk. The checksum's two ways of computing (the processor's instruction
// and the tables) must agree on the input.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../src/crc32c.h"
#include "recbase.h"

namespace {

// A file of this process's own in the temporary folder, rewritten for every input.
std::string ScratchFile() {
  char folder[MAX_PATH], name[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH || !GetTempFileNameA(folder, "rbf", 0, name)) return "recbase_fuzz.db";
  return name;
}

void Walk(short db, bool quick) {
  if (quick) rbbeginquickread(db);
  rbrecord* record = rbfirstrec(db);
  rbrecord* first = record;  // kept to the end, past quick-read mode
  while (record) {
    double position[3] = {0, 0, 0};
    short floor = -2;
    int count = 0;
    rbcopyatt(db, record, 1611, &count, position, sizeof position);
    rbcopyatt(db, record, 1102, &count, &floor, sizeof floor);
    unsigned char onePoint[40];
    rbcopyatt(db, record, 1610, &count, onePoint, sizeof onePoint);
    void* points = rbcopyatt(db, record, 1610, &count, nullptr, 0);
    volatile unsigned char sink = 0;
    for (int i = 0; points && i < count; ++i) sink = sink ^ static_cast<unsigned char*>(points)[36 * i + 8];
    rbreleaseatt(points);
    char text[256];
    for (int attribute : {1001, 1002, 1003, 1102, 1610, 1611}) rbformatatt(db, record, attribute, text, sizeof text);
    rbrecord* next = rbnextrec(db, record);
    if (record != first) rbreleaserec(record);
    record = next;
  }
  if (quick) rbendquick(db);
  if (first) {
    char text[256];
    rbformatatt(db, first, 1610, text, sizeof text);
    rbreleaserec(first);
  }
}

// Whole, one by one and three at a time, from unaligned starts and with odd tails.
void CheckChecksums(const std::uint8_t* data, std::size_t size) {
  const std::size_t half = size / 2;
  const unsigned char* starts[3] = {data, data + (size > 0), data + half};
  const std::size_t sizes[3] = {size, size - (size > 0), size - half};
  std::uint32_t three[3];
  recbase::Crc32cOfThree(starts, sizes, three);
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t portable = recbase::Crc32cPortable(starts[i], sizes[i]);
    if (recbase::Crc32c(starts[i], sizes[i]) != portable || three[i] != portable) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dictionary = std::string("Z:") + RECBASE_DICTIONARY;
  static const std::string path = ScratchFile();
  static const int quiet = rbsetwarningmode(0);
  (void)quiet;
  CheckChecksums(data, size);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(file, data, DWORD(size), &written, nullptr);
  CloseHandle(file);
  short db = rbopendatabase(dictionary.c_str(), path.c_str(), 0);
  if (db > 0) {
    Walk(db, true);
    Walk(db, false);
    rbclosedatabase(db);
  }
  return 0;
}

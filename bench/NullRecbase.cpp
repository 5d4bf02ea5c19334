// A record-database library whose reading calls do nothing, for the reference of
// calc_height_bench: loaded in place of Recbase640.dll, it lets the plug-in's walk make all its
// calls (the record count comes from the database's header) while no record is read, checked or
// copied. What the walk costs over it is what the real library adds.
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include "recbase.h"

namespace {

uint64_t g_records = 0;
uint64_t g_index = 0;
struct Dummy {
  char bytes[64];
} g_record;
unsigned char g_points[3 * 36];

}  // namespace

short rbopendatabase(const char*, const char* databasePath, int) {
  HANDLE file = CreateFileA(databasePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return RB_ERR_FILE;
  unsigned char header[24];
  DWORD got = 0;
  const bool read = ReadFile(file, header, sizeof header, &got, nullptr) && got == sizeof header;
  CloseHandle(file);
  if (!read) return RB_ERR_FILE;
  memcpy(&g_records, header + 16, sizeof g_records);
  return 1;
}
int rbbeginquickread(short) { return 0; }
int rbendquick(short) { return 0; }
int rbclosedatabase(short) { return 0; }

rbrecord* rbfirstrec(short) {
  g_index = 0;
  return g_records > 0 ? reinterpret_cast<rbrecord*>(&g_record) : nullptr;
}
rbrecord* rbnextrec(short, rbrecord* record) { return ++g_index < g_records ? record : nullptr; }
void rbreleaserec(rbrecord*) {}

// As many elements as the walk's records carry: three coordinates, one floor, three points.
void* rbcopyatt(short, rbrecord*, int attribute, int* count, void* buffer, int) {
  *count = attribute == 1102 ? 1 : 3;
  return buffer != nullptr ? buffer : g_points;
}
void rbreleaseatt(void*) {}

// Not called by the walk; present so that the module stands in for the whole interface.
int rbsetwarningmode(int) { return 0; }
short rbcreatedatabase(const char*, const char*) { return RB_ERR_MODE; }
rbrecord* rbnewrec(short) { return nullptr; }
int rbsetatt(short, rbrecord*, int, int, const void*) { return RB_ERR_MODE; }
int rbappendrec(short, rbrecord*) { return RB_ERR_MODE; }
int rbattcount(short) { return RB_ERR_MODE; }
int rbattinfo(short, int, int*, char*, int) { return RB_ERR_MODE; }
int rbformatatt(short, rbrecord*, int, char*, int) { return RB_ERR_MODE; }
int rblasterror(char* text, int textSize) {
  if (text != nullptr && textSize > 0) text[0] = '\0';
  return 0;
}

// Cost of finding the system's highest point in a calculation database of 1,000,000 records, the
// way the return-pipe step reads it, against what any library must do for that walk: read the
// file with read() in blocks of 256 KiB and compute the records' CRC-32C over the same bytes,
// plus the same walk of the plug-in over a library whose calls do nothing (bench/NullRecbase.cpp,
// loaded in place of Recbase640.dll in a child process of this run, which times its own walk).
// That reference is measured one after the other (the sum of the two) and overlapped: the read
// and checksums on a second thread while the walk runs, as the record library reads ahead. The
// goal is at most 1.2 times the overlapped reference. The ratios against the serial reference
// and against one plain read() of the file in 1 MiB blocks are printed as well, for the record.
// Exits 1 when the database cannot be written or a read fails or gives a wrong top; the figures
// themselves never fail the program.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <arxpersonality.h>
#include <recbase.h>
#include <win32personality.h>

#include "Lib/ticpp.h"
#include "ZV_Conn_PipeSelection.h"

#include "CalcDatabase.h"
#include "Race.h"
#include "RunFolder.h"
#include "crc32c.h"

namespace {

const int kRecords = 1000000;
const int kFloors = 4;
const int kPointsPerRecord = 3;
const double kFloorHeight = 3000.0;
const int kRuns = 7;
const uint64_t kHeaderSize = 40;

// Records floor by floor, each with a position, its floor and a few points; the highest point is
// that of the last record of the top floor. Returns the expected top, or a negative value when
// writing failed.
double WriteDatabase(const std::string& dictionary, const std::string& database) {
  double top = 0.0;
  const std::string failure =
      WriteCalcRecords(dictionary, database, kRecords, [&](size_t n, CalcRecord& record) {
        const int i = static_cast<int>(n);
        const short floor = static_cast<short>(i / (kRecords / kFloors));
        record = CalcPoints(floor, double(i % 2500), std::vector<float>(kPointsPerRecord));
        record.position[0] = double(i % 1000);
        record.position[1] = double(i / 1000 % 1000);
        for (int p = 0; p < kPointsPerRecord; ++p) record.heights[static_cast<size_t>(p)] = float(p * 100);
        top = std::max(top, floor * kFloorHeight + record.position[2] + (kPointsPerRecord - 1) * 100.0);
      });
  return failure.empty() ? top : -1.0;
}

ticpp::Element MakeFloors() {
  ticpp::Element floors("Floors");
  for (int f = 0; f < kFloors; ++f) {
    ticpp::Element floor("Floor");
    floor.SetAttribute("ID", f);
    floor.SetAttribute("Position", "0 0 " + std::to_string(int(f * kFloorHeight)));
    floors.InsertEndChild(floor);
  }
  return floors;
}

uint32_t U32(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

// One plain read of the file with read() in 1 MiB blocks; the bytes read, or -1 when a read fails.
long long PlainRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  std::vector<unsigned char> block(1 << 20);
  long long total = 0;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n < 0) total = -1;
    if (n <= 0) break;
    total += n;
  }
  close(fd);
  return total;
}

// What any library must do for the walk: the file read with read() in page-aligned blocks of
// 256 KiB and the CRC-32C of every record's body over those bytes, three records at a time. A
// record that runs past a block's end is moved in front of the next block, so it is read once.
// Counts the records and those whose checksum does not match; false when a read fails.
class BlockChecker {
 public:
  static constexpr size_t kBlock = 256 * 1024;
  static constexpr size_t kCarry = 64 * 1024;  // room for the part of a record in front of a block

  BlockChecker() : memory_(static_cast<unsigned char*>(::operator new(kCarry + kBlock, std::align_val_t(4096)))) {}
  ~BlockChecker() { ::operator delete(memory_, std::align_val_t(4096)); }

  bool Run(const std::string& path, uint64_t* records, uint64_t* mismatches) {
    *records = *mismatches = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    unsigned char* const block = memory_ + kCarry;
    size_t carried = 0;
    bool first = true, ok = true;
    for (;;) {
      const ssize_t got = read(fd, block, kBlock);
      if (got < 0) ok = false;
      if (!ok || got <= 0) break;
      const unsigned char* at = block - carried + (first ? kHeaderSize : 0);
      const unsigned char* const end = block + got;
      first = false;
      const unsigned char* bodies[3];
      size_t sizes[3];
      uint32_t expected[3];
      int n = 0;
      for (;;) {
        if (end - at < 8) break;
        const uint32_t length = U32(at);
        if (uint64_t(end - at - 8) < length) break;
        bodies[n] = at + 8;
        sizes[n] = length;
        expected[n] = U32(at + 4);
        at += 8 + length;
        if (++n == 3) {
          uint32_t crc[3];
          recbase::Crc32cOfThree(bodies, sizes, crc);
          for (int i = 0; i < 3; ++i) *mismatches += crc[i] != expected[i];
          *records += 3;
          n = 0;
        }
      }
      for (int i = 0; i < n; ++i) *mismatches += recbase::Crc32c(bodies[i], sizes[i]) != expected[i];
      *records += uint64_t(n);
      carried = size_t(end - at);
      if (carried > kCarry) {
        ok = false;  // a record larger than this reference handles
        break;
      }
      memmove(block - carried, at, carried);
    }
    close(fd);
    return ok && carried == 0;
  }

 private:
  unsigned char* memory_;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Loads the main module, whose folder holds the dictionary; null when it does not load.
HMODULE LoadMainModule() {
  HMODULE module = LoadLibraryA(win32p::ToWindowsPath(std::string(VORN_PLUGIN_DIR) + "/Vornhale_R19_x64.arx").c_str());
  if (module == nullptr)
    fprintf(stderr, "calc_height_bench: the main module %s/Vornhale_R19_x64.arx does not load\n", VORN_PLUGIN_DIR);
  return module;
}

// The child's part: the walk over whatever library was loaded as Recbase640.dll, timed; prints
// the seconds. With the database's Unix path the block read and checksums run on a second thread
// from the walk's start, and the time is until both are done.
int WalkOnly(const char* database, const char* unixPath) {
  const bool overlapped = unixPath != nullptr;
  if (!arxp::Start()) return 1;
  HMODULE module = LoadMainModule();
  int status = 1;
  if (module != nullptr) {
    const ticpp::Element floors = MakeFloors();
    BlockChecker checker;
    uint64_t records = 0, mismatches = 0;
    bool checked = true;
    // The checker's buffer touched once, untimed, as the parent's is by its runs before.
    if (overlapped) checked = checker.Run(unixPath, &records, &mismatches);
    const auto start = std::chrono::steady_clock::now();
    std::thread ahead;
    if (overlapped) ahead = std::thread([&] { checked = checker.Run(unixPath, &records, &mismatches); });
    try {
      GetSystemHeight(database, &floors);
      status = 0;
    } catch (const char* text) {
      fprintf(stderr, "calc_height_bench: %s\n", text);
    }
    if (ahead.joinable()) ahead.join();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (overlapped && (!checked || records != uint64_t(kRecords) || mismatches != 0)) {
      fprintf(stderr, "calc_height_bench: the overlapped read failed or found bad checksums\n");
      status = 1;
    }
    if (status == 0) printf("%.9f\n", seconds);
    FreeLibrary(module);
  }
  arxp::Stop();
  return status;
}

// Runs this program as the child over the library that does nothing; its walk's seconds.
// With `unixPath` the read and checksums of that file run beside the walk.
std::string NullWalk(const std::string& self, const std::string& database, const std::string& unixPath,
                     double* seconds) {
  const std::string command = "LD_PRELOAD='" + std::string(VORN_NULL_RECBASE) + "' '" + self + "' " +
                              (unixPath.empty() ? "--walk '" + database + "'"
                                                : "--overlapped '" + database + "' '" + unixPath + "'");
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return "the child does not start";
  char line[64] = {};
  const bool got = fgets(line, sizeof line, child) != nullptr;
  const int status = pclose(child);
  if (!got || status != 0) return "the walk over the null library failed (status " + std::to_string(status) + ")";
  *seconds = strtod(line, nullptr);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--walk") == 0) return WalkOnly(argv[2], nullptr);
  if (argc == 4 && strcmp(argv[1], "--overlapped") == 0) return WalkOnly(argv[2], argv[3]);

  RunFolder run("calc_height_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
  if (!arxp::Start()) {
    fprintf(stderr, "calc_height_bench: the CAD runtime does not start\n");
    return 1;
  }
  // The height is read with the dictionary beside the main module, so the module is loaded.
  HMODULE module = LoadMainModule();
  if (module == nullptr) {
    arxp::Stop();
    return 1;
  }
  const std::string dictionary = win32p::ToWindowsPath(std::string(VORN_PLUGIN_DIR) + "/ZentDUC.ddq");
  const std::string database = win32p::ToWindowsPath(run.path + "/calc.duc");
  std::error_code ignored;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ignored).string();

  const auto writeStart = std::chrono::steady_clock::now();
  const double expectedTop = WriteDatabase(dictionary, database);
  const double writeSeconds = Seconds(std::chrono::steady_clock::now() - writeStart);
  if (expectedTop < 0) {
    fprintf(stderr, "calc_height_bench: cannot write %s\n", database.c_str());
    FreeLibrary(module);
    arxp::Stop();
    return 1;
  }
  const ticpp::Element floors = MakeFloors();

  BlockChecker checker;
  uint64_t records = 0, mismatches = 0;
  long long plain = 0;
  const std::string unixDatabase = run.path + "/calc.duc";
  double top = 0.0;
  const std::vector<RaceSide> sides = {
      {"read 256 KiB + CRC-32C", nullptr,
       [&](double*) { return checker.Run(unixDatabase, &records, &mismatches) ? "" : "the block read failed"; },
       [&] {
         return records == uint64_t(kRecords) && mismatches == 0
                    ? std::string()
                    : std::to_string(records) + " records, " + std::to_string(mismatches) + " checksums differ";
       }},
      {"walk over null library", nullptr, [&](double* seconds) { return NullWalk(self, database, "", seconds); },
       nullptr},
      {"read + CRC beside the walk", nullptr,
       [&](double* seconds) { return NullWalk(self, database, unixDatabase, seconds); }, nullptr},
      {"GetSystemHeight", nullptr,
       [&](double*) {
         try {
           top = GetSystemHeight(database.c_str(), &floors);
         } catch (const char* text) {
           return std::string(text);
         }
         return std::string();
       },
       [&] {
         return top == expectedTop ? std::string()
                                   : "the top is " + std::to_string(top) + ", expected " + std::to_string(expectedTop);
       }},
      {"plain read(), 1 MiB", nullptr,
       [&](double*) { return (plain = PlainRead(unixDatabase)) >= 0 ? "" : "the plain read failed"; }, nullptr},
  };
  std::vector<RaceTiming> timings;
  const bool ok = RunRace("calc_height_bench", sides, kRuns, &timings);
  FreeLibrary(module);
  arxp::Stop();
  if (!ok) return 1;

  const auto bytes = std::filesystem::file_size(run.path + "/calc.duc", ignored);
  if (plain != (long long)bytes) {
    fprintf(stderr, "calc_height_bench: the plain read gave %lld of %lld bytes\n", plain, (long long)bytes);
    return 1;
  }
  printf("calculation database: %d records, %.1f MiB, written in %.2f s\n", kRecords, double(bytes) / (1 << 20),
         writeSeconds);
  PrintTimings(timings, 0);
  const double serial = timings[0].Median() + timings[1].Median();
  const double overlapped = timings[2].Median();
  const double own = timings[3].Median();
  printf("%-28s median %.3f s (read + CRC-32C, then the null walk)\n", "serial reference:", serial);
  printf("%-28s median %.3f s (read + CRC-32C beside the null walk)\n", "overlapped reference:", overlapped);
  PrintRatio("against overlapped", own / overlapped, "goal: at most 1.2");
  PrintRatio("against serial", own / serial, "for the record");
  PrintRatio("against plain read", own / timings[4].Median(), "for the record");
  return 0;
}

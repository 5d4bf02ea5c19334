// Cost of finding the system's highest point in a calculation database of 1,000,000 records, the
// way the return-pipe step reads it, against one plain sequential read of the same file through
// the Windows personality in 1 MiB blocks. Prints both and their ratio (the goal is at most 2.0:
// one pass in quick-read mode should cost little more than reading the bytes).
// Exits 1 when the database cannot be written or a read fails or gives a wrong top; the figures
// themselves never fail the program.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include <arxpersonality.h>
#include <recbase.h>
#include <win32personality.h>

#include "Lib/ticpp.h"
#include "ZV_Conn_PipeSelection.h"

#include "CalcDatabase.h"
#include "RunFolder.h"

namespace {

const int kRecords = 1000000;
const int kFloors = 4;
const int kPointsPerRecord = 3;
const double kFloorHeight = 3000.0;
const int kRuns = 3;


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

// Sums the file's bytes in 1 MiB blocks; false when a read fails.
bool ReadWholeFile(const std::string& path, unsigned long long& sum) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<unsigned char> block(1 << 20);
  sum = 0;
  bool ok = true;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block.data(), DWORD(block.size()), &read, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    for (DWORD i = 0; i < read; ++i) sum += block[i];
  }
  CloseHandle(file);
  return ok;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  RunFolder run("calc_height_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
  if (!arxp::Start()) {
    fprintf(stderr, "calc_height_bench: the CAD runtime does not start\n");
    return 1;
  }
  // The height is read with the dictionary beside the main module, so the module is loaded.
  HMODULE module = LoadLibraryA(win32p::ToWindowsPath(std::string(VORN_PLUGIN_DIR) + "/Vornhale_R19_x64.arx").c_str());
  if (module == nullptr) {
    fprintf(stderr, "calc_height_bench: the main module %s/Vornhale_R19_x64.arx does not load\n", VORN_PLUGIN_DIR);
    arxp::Stop();
    return 1;
  }
  const std::string dictionary = win32p::ToWindowsPath(std::string(VORN_PLUGIN_DIR) + "/ZentDUC.ddq");
  const std::string database = win32p::ToWindowsPath(run.path + "/calc.duc");

  int status = 0;
  const auto writeStart = std::chrono::steady_clock::now();
  const double expectedTop = WriteDatabase(dictionary, database);
  const double writeSeconds = Seconds(std::chrono::steady_clock::now() - writeStart);
  if (expectedTop < 0) {
    fprintf(stderr, "calc_height_bench: cannot write %s\n", database.c_str());
    status = 1;
  }

  ticpp::Element floors("Floors");
  for (int f = 0; f < kFloors; ++f) {
    ticpp::Element floor("Floor");
    floor.SetAttribute("ID", f);
    floor.SetAttribute("Position", "0 0 " + std::to_string(int(f * kFloorHeight)));
    floors.InsertEndChild(floor);
  }

  double bestHeight = 1e30, bestRead = 1e30;
  for (int r = 0; status == 0 && r < kRuns; ++r) {
    unsigned long long sum = 0;
    auto start = std::chrono::steady_clock::now();
    if (!ReadWholeFile(database, sum)) {
      fprintf(stderr, "calc_height_bench: the plain read of %s failed\n", database.c_str());
      status = 1;
      break;
    }
    bestRead = std::min(bestRead, Seconds(std::chrono::steady_clock::now() - start));

    start = std::chrono::steady_clock::now();
    double top = 0.0;
    try {
      top = GetSystemHeight(database.c_str(), &floors);
    } catch (const char* text) {
      fprintf(stderr, "calc_height_bench: %s\n", text);
      status = 1;
      break;
    }
    bestHeight = std::min(bestHeight, Seconds(std::chrono::steady_clock::now() - start));
    if (top != expectedTop) {
      fprintf(stderr, "calc_height_bench: the top is %.1f, expected %.1f\n", top, expectedTop);
      status = 1;
    }
  }

  if (status == 0) {
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(run.path + "/calc.duc", ignored);
    printf("calculation database: %d records, %.1f MiB, written in %.2f s\n", kRecords, double(bytes) / (1 << 20),
           writeSeconds);
    printf("system height:        %.3f s (best of %d)\n", bestHeight, kRuns);
    printf("plain read:           %.3f s (best of %d)\n", bestRead, kRuns);
    printf("ratio:                %.2f (goal: at most 2.0)\n", bestHeight / bestRead);
  }
  FreeLibrary(module);
  arxp::Stop();
  return status;
}

// Throughput of DecompressFile unpacking a gzip file of 200 MB of product records, against zlib's
// own inflate loop unpacking the same file in the same run, reading 256 KiB and writing 1 MiB at
// a time: DecompressFile inflates with zlib, so that loop is its limit (the goal: at least 0.9 of
// it). Two other inflaters are timed for the record, so that the gap to the best stays visible:
// libdeflate-gunzip(1) and pigz(1) ("... -dc FILE > OUT", child processes). Prints the median and
// minimum of each (as throughputs of the unpacked bytes) and the ratios of the medians.
// Exits 1 when an unpacking fails or gives other bytes; the figures themselves never fail it.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include <arxpersonality.h>
#include <win32personality.h>

#include "Util/DecompressFile.h"

#include "Race.h"
#include "RunFolder.h"

namespace {

const size_t kBytes = 200u * 1000 * 1000;
const int kRuns = 5;

// Records like those of a product database: repetitive text with varying numbers, packed at
// gzip's default level.
bool WritePacked(const std::string& path) {
  gzFile out = gzopen(path.c_str(), "wb6");
  if (out == nullptr) return false;
  std::string block;
  unsigned state = 2463534242u;
  bool ok = true;
  for (size_t written = 0; ok && written < kBytes;) {
    block.clear();
    while (block.size() < (1u << 20)) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      block += "VX-EV-N-" + std::to_string(state % 1000) + ";EV-N " + std::to_string(state % 997) + ";" +
               std::to_string(state % 100000 / 10.0) + ";R 3/4;" + std::to_string(state >> 20) + "\n";
    }
    const size_t n = std::min(kBytes - written, block.size());
    ok = gzwrite(out, block.data(), static_cast<unsigned>(n)) == static_cast<int>(n);
    written += n;
  }
  return gzclose(out) == Z_OK && ok;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// zlib's inflate loop over a gzip file (members joined), as its own example program runs it.
std::string InflateLoop(const std::string& packed, const std::string& target) {
  const int in = open(packed.c_str(), O_RDONLY);
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  z_stream stream{};
  std::string failure;
  if (in < 0 || out < 0 || inflateInit2(&stream, 15 + 16) != Z_OK) {
    failure = "cannot open the files";
  } else {
    std::vector<unsigned char> input(256 * 1024), output(1 << 20);
    int result = Z_OK;
    for (;;) {
      const ssize_t n = read(in, input.data(), input.size());
      if (n < 0) failure = "cannot read " + packed;
      if (n <= 0) break;
      stream.next_in = input.data();
      stream.avail_in = unsigned(n);
      while (stream.avail_in > 0 && failure.empty()) {
        stream.next_out = output.data();
        stream.avail_out = unsigned(output.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) failure = "the data is damaged";
        else if (!WriteAll(out, output.data(), output.size() - stream.avail_out)) failure = "cannot write " + target;
        if (result == Z_STREAM_END) inflateReset(&stream);
      }
      if (!failure.empty()) break;
    }
    inflateEnd(&stream);
  }
  if (in >= 0) close(in);
  if (out >= 0 && close(out) != 0 && failure.empty()) failure = "cannot write " + target;
  return failure;
}

std::string Removed(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return "";
}

}  // namespace

int main() {
  RunFolder run("decompress_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
  const std::string packed = run.path + "/product.qpdz";
  if (!WritePacked(packed)) {
    fprintf(stderr, "decompress_bench: cannot write %s\n", packed.c_str());
    return 1;
  }
  if (!arxp::Start()) {
    fprintf(stderr, "decompress_bench: the CAD runtime does not start\n");
    return 1;
  }
  std::string printed;
  arxp::SetOutputSink([&printed](const std::string& text, unsigned) { printed += text; });

  const std::string pigzOut = run.path + "/pigz.qpd";
  const std::string deflateOut = run.path + "/libdeflate.qpd";
  const std::string deflateCommand = "libdeflate-gunzip -c '" + packed + "' > '" + deflateOut + "'";
  const std::string zlibOut = run.path + "/zlib.qpd";
  const std::string ownOut = run.path + "/own.qpd";
  const std::string command = "pigz -dc '" + packed + "' > '" + pigzOut + "'";
  // The file pigz made on its first run is what the others must match.
  std::string expected;
  const auto same = [&](const std::string& target) {
    if (expected.empty()) {
      std::error_code sizeError;
      if (std::filesystem::file_size(target, sizeError) != kBytes) return target + " has another size";
      expected = run.path + "/expected.qpd";
      std::filesystem::copy_file(target, expected, sizeError);
      if (sizeError) return "cannot keep " + target;
    }
    return SameFiles(expected, target) ? std::string() : target + " holds other bytes";
  };
  std::error_code ignored;
  printf("file: %.0f MB packed into %.1f MB\n", double(kBytes) / 1e6,
         double(std::filesystem::file_size(packed, ignored)) / 1e6);
  const std::vector<RaceSide> sides = {
      {"pigz -dc", [&] { return Removed(pigzOut); },
       [&](double*) {
         const int status = std::system(command.c_str());
         return status == 0 ? std::string() : "pigz failed (status " + std::to_string(status) + ")";
       },
       [&] { return same(pigzOut); }},
      {"libdeflate-gunzip -c", [&] { return Removed(deflateOut); },
       [&](double*) {
         const int status = std::system(deflateCommand.c_str());
         return status == 0 ? std::string() : "libdeflate-gunzip failed (status " + std::to_string(status) + ")";
       },
       [&] { return same(deflateOut); }},
      {"zlib inflate loop", [&] { return Removed(zlibOut); }, [&](double*) { return InflateLoop(packed, zlibOut); },
       [&] { return same(zlibOut); }},
      {"DecompressFile", [&] { printed.clear(); return Removed(ownOut); },
       [&](double*) {
         const int result =
             DecompressFile(win32p::ToWindowsPath(packed).c_str(), win32p::ToWindowsPath(ownOut).c_str());
         return result == 0 ? std::string() : "DecompressFile gave " + std::to_string(result) + "\n" + printed;
       },
       [&] { return same(ownOut); }},
  };
  std::vector<RaceTiming> timings;
  const bool ok = RunRace("decompress_bench", sides, kRuns, &timings);
  arxp::Stop();
  if (!ok) return 1;
  PrintTimings(timings, double(kBytes) / 1e6);
  PrintRatio("against zlib loop", timings[2].Median() / timings[3].Median(), "goal: at least 0.9");
  PrintRatio("against libdeflate", timings[1].Median() / timings[3].Median(), "for the record");
  PrintRatio("against pigz -dc", timings[0].Median() / timings[3].Median(), "for the record");
  return 0;
}

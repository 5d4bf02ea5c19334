// Cost of an attribute read against a drawing of 1,000 parts and one of 100,000: prints the
// time per read of each and their ratio, which stays near 1 when reads are look-ups.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PathResolver.h"
#include "Text.h"

namespace {

// Builds a chain-shaped drawing in memory, opens it in a fresh workspace and times the same seven
// attribute paths on 1,024 pseudo-random parts. An untimed pass over every handle and path comes
// first, so that work done once does not count in the timed rounds. The program does this for a
// small and a large drawing and divides the two averages.
zent::XDataItem Item(short code, const std::string& text) {
  zent::XDataItem item;
  item.code = code;
  item.text = text;
  return item;
}

// A chain of pipes in four systems, each connected to its neighbours, every tenth one a package.
zent::DrawingSnapshot Drawing(std::uint64_t parts) {
  zent::DrawingSnapshot drawing;
  drawing.fileName = "Z:\\bench\\big.dxf";
  drawing.entities.reserve(parts);
  // Handles start at 1 because 0 fills the empty neighbour slot at both ends of the chain. Part
  // 25, for example, is in system HS1 (25 % 4), in package P2 (25 / 10, shared by parts 20 to 29),
  // and connects to 24 and 26.
  for (std::uint64_t i = 1; i <= parts; ++i) {
    zent::EntitySnapshot e;
    e.handle = i;
    e.kind = zent::EntityKind::kLine;
    e.vertices = {{0, 0, double(i)}, {1000, 0, double(i)}};
    zent::XDataItem type;
    type.code = 1070;
    type.integer = 68;
    zent::XDataItem diameter;
    diameter.code = 1040;
    diameter.real = 20;
    e.xdata = {Item(1000, "TYPE"), type, Item(1000, "SYSTEM"), Item(1000, "HS" + std::to_string(i % 4)),
               Item(1000, "SIDE"), Item(1000, "RETURN"), Item(1000, "DIAMETER"), diameter,
               Item(1000, "PACKAGE"), Item(1000, "P" + std::to_string(i / 10)), Item(1000, "CONNECTIONS"),
               Item(1002, "{"), Item(1005, zent::FormatHandle(i > 1 ? i - 1 : 0)),
               Item(1005, zent::FormatHandle(i < parts ? i + 1 : 0)), Item(1002, "}")};
    drawing.entities.push_back(std::move(e));
  }
  return drawing;
}

double NanosecondsPerRead(std::uint64_t parts) {
  zent::ProjectWorkspace workspace;
  workspace.Open(Drawing(parts), nullptr, nullptr);
  const char* paths[] = {"/Part/Type/ID", "Count(/Part/Connection)", "/Part/Connection[1]/ConnectedTo",
                         "/Part/Position/WCS", "/Part/Package/PartList", "/Part/SystemVolume/mm3",
                         "/part/system/id"};
  std::string value;
  zent::PathFailure failure;
  std::vector<std::string> handles;
  std::uint64_t state = 12345;
  for (int i = 0; i < 1024; ++i) {
    // The fixed seed makes every run pick the same sequence; the unsigned multiplication wraps at
    // 64 bits by design.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the upper 31 bits, the better mixed ones of such a generator; the remainder
    // plus 1 stays within 1 to parts, so each handle exists.
    handles.push_back(zent::FormatHandle(1 + (state >> 33) % parts));
  }
  for (const std::string& h : handles)  // warm: the system volumes are worked out once
    for (const char* p : paths) zent::ResolveAttribute(workspace, h, p, value, failure);
  const int rounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const std::string& h : handles)
      for (const char* p : paths) zent::ResolveAttribute(workspace, h, p, value, failure);
  const auto end = std::chrono::steady_clock::now();
  // 200 rounds of 1,024 handles and 7 paths make 1,433,600 reads.
  const double reads = double(rounds) * double(handles.size()) * double(sizeof paths / sizeof paths[0]);
  return std::chrono::duration<double, std::nano>(end - start).count() / reads;
}

}  // namespace

int main() {
  const double small = NanosecondsPerRead(1000);
  const double large = NanosecondsPerRead(100000);
  std::printf("1,000 parts: %.0f ns per read\n100,000 parts: %.0f ns per read\nratio: %.2f\n", small, large,
              large / small);
  return 0;
}

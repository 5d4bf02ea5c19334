// Drawings of the test project, built in memory as the drawing reader would give them, over the
// project file tests/fixtures/fixture.epj.
//
// ground.dxf (floor 0), system HS1 unless said otherwise:
//   1A pipe, return, d 20, (0 0 1000)-(1000 0 1000), connections 1C, open
//   1B pipe, supply, d 10, (0 0 0)-(0 2000 0), connections 1C, 1E
//   1C elbow (69) at (0 0 1200), connections 1A, 1B
//   1D untyped fitting (90), supply, package PK1, no connections
//   1E heat generator (92), 12.5 l, package PK1, connections 1B
//   1F connection node to upper.dxf 2A, connections 1A
//   20 tee (82) of no system
//   21 pipe of HS2, d 30, 100 long
// upper.dxf (floor 1): 2A node back to 1F, 2B pipe of HS1, d 20, 500 long.
#pragma once

#include <cstdint>
#include <vector>
#include <map>
#include <string>

#include <win32personality.h>

#include "DrawingSnapshot.h"
#include "ProjectWorkspace.h"
#include "ZentivoHost.h"
#include "Text.h"

namespace zent {
namespace test {

inline XDataItem Item(short code, const std::string& text) {
  XDataItem item;
  item.code = code;
  item.text = text;
  return item;
}
inline XDataItem Whole(long long value, short code = 1070) {
  XDataItem item;
  item.code = code;
  item.integer = value;
  return item;
}
inline XDataItem Real(double value) {
  XDataItem item;
  item.code = 1040;
  item.real = value;
  return item;
}

struct PartData {
  PartData(long type_, std::string system_ = "", std::string side_ = "", double diameter_ = 0.0,
           double litres_ = 0.0, std::string package_ = "", std::vector<const char*> connections_ = {},
           std::string nodeDrawing_ = "", std::string nodePartner_ = "")
      : type(type_), system(system_), side(side_), diameter(diameter_), litres(litres_), package(package_),
        connections(connections_), nodeDrawing(nodeDrawing_), nodePartner(nodePartner_) {}
  long type;
  std::string system;
  std::string side;
  double diameter;
  double litres;
  std::string package;
  std::vector<const char*> connections;
  std::string nodeDrawing;
  std::string nodePartner;
};

inline std::vector<XDataItem> XDataOf(const PartData& p) {
  std::vector<XDataItem> x{Item(1000, "TYPE"), Whole(p.type)};
  if (!p.system.empty()) x.insert(x.end(), {Item(1000, "SYSTEM"), Item(1000, p.system)});
  if (!p.side.empty()) x.insert(x.end(), {Item(1000, "SIDE"), Item(1000, p.side)});
  if (p.diameter > 0) x.insert(x.end(), {Item(1000, "DIAMETER"), Real(p.diameter)});
  if (p.litres > 0) x.insert(x.end(), {Item(1000, "CONTENT"), Real(p.litres)});
  if (!p.package.empty()) x.insert(x.end(), {Item(1000, "PACKAGE"), Item(1000, p.package)});
  if (p.connections.size() > 0) {
    x.insert(x.end(), {Item(1000, "CONNECTIONS"), Item(1002, "{")});
    for (const char* handle : p.connections) x.push_back(Item(1005, handle));
    x.push_back(Item(1002, "}"));
  }
  if (!p.nodeDrawing.empty())
    x.insert(x.end(), {Item(1000, "NODE"), Item(1002, "{"), Item(1000, p.nodeDrawing), Item(1005, p.nodePartner),
                       Item(1002, "}")});
  return x;
}

inline EntitySnapshot Line(std::uint64_t handle, Point3 a, Point3 b, const PartData& data) {
  EntitySnapshot e;
  e.handle = handle;
  e.kind = EntityKind::kLine;
  e.vertices = {a, b};
  e.xdata = XDataOf(data);
  return e;
}
inline EntitySnapshot At(std::uint64_t handle, Point3 at, const PartData& data) {
  EntitySnapshot e;
  e.handle = handle;
  e.kind = EntityKind::kPoint;
  e.vertices = {at};
  e.xdata = XDataOf(data);
  return e;
}

// The fixture folder as the Windows side names it, with its separator.
inline std::string FixtureFolder() { return win32p::ToWindowsPath(ZENT_FIXTURE_DIR) + "\\"; }

inline DrawingSnapshot GroundDrawing(const std::string& projectName = "fixture.epj") {
  DrawingSnapshot d;
  d.fileName = FixtureFolder() + "ground.dxf";
  d.projectName = projectName;
  d.entities = {
      Line(0x1A, {0, 0, 1000}, {1000, 0, 1000},
           {68, "HS1", "RETURN", 20, 0, "", {"1C", "0"}}),
      Line(0x1B, {0, 0, 0}, {0, 2000, 0}, {68, "hs1", "Supply", 10, 0, "", {"1c", "1E"}}),
      At(0x1C, {0, 0, 1200}, {69, "HS1", "", 0, 0, "", {"1A", "1B"}}),
      At(0x1D, {5, 5, 5}, {90, "HS1", "SUPPLY", 0, 0, "PK1"}),
      At(0x1E, {6, 6, 6}, {92, "HS1", "SUPPLY", 0, 12.5, "PK1", {"1B"}}),
      At(0x1F, {1000, 0, 1000}, {99, "HS1", "RETURN", 0, 0, "", {"1A"}, "upper.dxf", "2A"}),
      At(0x20, {7, 7, 7}, {82}),
      Line(0x21, {0, 0, 0}, {100, 0, 0}, {68, "HS2", "RETURN", 30}),
  };
  return d;
}

inline DrawingSnapshot UpperDrawing() {
  DrawingSnapshot d;
  d.fileName = FixtureFolder() + "upper.dxf";
  d.projectName = "fixture.epj";
  d.entities = {
      At(0x2A, {0, 0, 0}, {99, "HS1", "RETURN", 0, 0, "", {"2B"}, "ground.dxf", "1F"}),
      Line(0x2B, {0, 0, 0}, {0, 0, 500}, {68, "HS1", "RETURN", 20, 0, "", {"2A", "0"}}),
  };
  return d;
}

// Drawing files served from memory, by path in any letter case; counts the reads.
class MemoryDrawings : public DrawingFileReader {
 public:
  void Add(const DrawingSnapshot& drawing) { m_files[Lower(drawing.fileName)] = drawing; }
  bool ReadDrawingFile(const std::string& path, DrawingSnapshot& snapshot, std::string& error) override {
    ++reads;
    auto found = m_files.find(Lower(path));
    if (found == m_files.end()) {
      error = "the file does not exist";
      return false;
    }
    snapshot = found->second;
    return true;
  }
  int reads = 0;

 private:
  std::map<std::string, DrawingSnapshot> m_files;
};

// The open drawing of a host, with the other drawings from memory.
class MemoryProvider : public DrawingProvider {
 public:
  explicit MemoryProvider(const DrawingSnapshot& open) : m_open(open) {}
  const void* CurrentDrawing() override { return this; }
  bool ReadCurrentDrawing(DrawingSnapshot& snapshot, std::string&) override {
    snapshot = m_open;
    return true;
  }
  bool ReadDrawingFile(const std::string& path, DrawingSnapshot& snapshot, std::string& error) override {
    return others.ReadDrawingFile(path, snapshot, error);
  }
  MemoryDrawings others;

 private:
  DrawingSnapshot m_open;
};

}  // namespace test
}  // namespace zent

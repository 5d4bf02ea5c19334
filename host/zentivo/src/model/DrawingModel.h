// The parts of one drawing, made from the extended data of its entities, with the indexes that
// attribute reads and derived values need: parts by handle, packages by id, and per system
// what the drawing holds of it (pipe water, component water, connection nodes to other
// drawings).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "DrawingSnapshot.h"
#include "Geometry.h"

namespace zent {

enum class SystemSide { kNone, kSupply, kReturn };

struct Part {
  std::uint64_t handle = 0;
  long typeId = 0;
  std::string systemId;  // as written; empty: the part belongs to no system
  SystemSide side = SystemSide::kNone;
  double innerDiameter = 0.0;  // mm
  double waterContent = 0.0;   // mm3 of a component (litres in the extended data)
  double length = 0.0;         // mm, from the line geometry
  Point3 position;             // WCS
  // A line's start and end, a polyline's first and last vertex; empty for other entities.
  std::vector<Point3> ends;
  std::vector<std::uint64_t> connections;  // 0: open
  std::string packageId;
  // A connection node names its partner in another drawing of the project.
  std::string nodeDrawing;
  std::uint64_t nodePartner = 0;
  // A component placed from a product of the project: its user code there, the family, the
  // size within it and that size's product key ("" and 0 for other parts).
  std::string productUserCode;
  std::string productFamilyKey;
  std::string productKey;
  long sizeIndex = 0;
};

struct SystemShare {
  double pipeWater = 0.0;       // mm3
  double componentWater = 0.0;  // mm3
  std::vector<std::uint64_t> parts;  // handles of the system's parts, ascending
  // Drawings that the system's connection nodes lead to, by DrawingKey, with the file as written.
  std::map<std::string, std::string> nodeDrawings;
};

class DrawingModel {
 public:
  // Problems with single parts are told to `warn` (one sentence each) and the part is left out.
  void Build(const DrawingSnapshot& snapshot, const std::function<void(const std::string&)>& warn);
  // The same Build in steps, for entities that come one at a time: Start, Add each, Finish.
  void Start(const std::string& fileName, const std::string& projectName);
  void Add(const EntitySnapshot& entity, const std::function<void(const std::string&)>& warn);
  void Finish();
  // The parts updated for what changed in the drawing: the same parts, indexes, sums and
  // sentences to `warn` as a Build from the whole drawing as it is now. False, with nothing
  // changed, when the update cannot be sure of that (another file name, an entity that comes to
  // carry data somewhere other than at the drawing's end, a snapshot with a handle twice).
  bool Update(const DrawingChanges& changes, const std::function<void(const std::string&)>& warn);

  const std::string& fileName() const { return m_fileName; }
  const std::string& projectName() const { return m_projectName; }
  size_t partCount() const { return m_parts.size(); }
  const Part* FindPart(std::uint64_t handle) const;
  // Handles of the package's parts in ascending order; null for an unknown package.
  const std::vector<std::uint64_t>* PackageParts(const std::string& packageId) const;
  // What the drawing holds of the system (by id in any letter case); null when nothing.
  const SystemShare* Share(const std::string& systemId) const;
  // Calls `visit` for every part in ascending order of handle.
  void ForEachPart(const std::function<void(const Part&)>& visit) const;

 private:
  std::string m_fileName;
  std::string m_projectName;
  std::unordered_map<std::uint64_t, Part> m_parts;
  std::vector<std::uint64_t> m_order;  // the handles, ascending
  std::unordered_map<std::string, std::vector<std::uint64_t>> m_packages;
  std::unordered_map<std::string, SystemShare> m_systems;
  // The entities with data in the drawing's order (the order the sums are taken in), each with
  // the sentence that left it out ("" for a part), and where each handle stands among them.
  struct Entry {
    std::uint64_t handle;
    std::string leftOut;
  };
  std::vector<Entry> m_sequence;
  std::unordered_map<std::uint64_t, size_t> m_position;
  std::uint64_t m_highest = 0;  // the highest handle in m_sequence
  bool m_twice = false;         // a handle came twice

  // The part of an entity with data; false with the sentence that leaves it out.
  static bool MakePart(const EntitySnapshot& entity, const std::string& fileName, Part& part, std::string& sentence);
  // Packages, systems and the order of handles from the parts of m_sequence.
  void Index();
};

// Reads a part's extended data; false with the reason when it is malformed.
bool PartFromXData(const std::vector<XDataItem>& items, Part& part, std::string& error);

}  // namespace zent

// Resolution of attribute paths by their shape.
#include "PathResolver.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "AttributePath.h"
#include "PartTypes.h"
#include "Status.h"
#include "Text.h"

namespace zent {

namespace {

// One read: the model, the part (or null), the path, and the selectors of the path's repeated
// elements in order.
struct Lookup {
  // The references point to the arguments of ResolveAttribute, so a Lookup may not outlive that
  // call.
  ProjectWorkspace& workspace;
  const Part* part;
  const std::string& text;
  PathFailure& failure;
  // The repeated elements of the path, in order (a path has at most kMaxSegments elements).
  std::array<const PathSegment*, kMaxSegments> lists{};
  // Number of used entries in `lists`. ResolveAttribute fills them before it calls a getter.
  size_t listCount = 0;

  // Returns false so that a getter can report and leave in one statement. A later call overwrites
  // an earlier failure, so a getter has to stop at the first one.
  bool Fail(long status, const std::string& sentence) {
    failure.status = status;
    failure.text = sentence;
    return false;
  }

  // Null means that the failure is already recorded; callers just return.
  const ProjectModel* Project() {
    const ProjectModel* project = workspace.project();
    if (project == nullptr) Fail(kNoProject, "No project is open, so the attribute path '" + text + "' has no value.");
    return project;
  }

  // Null here means that the caller named no part, since a part that cannot be found is refused
  // before any getter runs.
  const Part* NeedPart() {
    if (part == nullptr) Fail(kNoSuchPath, "The attribute path '" + text + "' needs a part; none was given.");
    return part;
  }

  // The element that the n-th repeated element's selector picks from `size` of them: an index,
  // no selector (the first), or a name that `byName` looks up (null: names are not taken).
  template <typename ByName>
  bool Select(size_t n, size_t size, ByName byName, size_t& index) {
    // `n` counts the repeated elements from 0 and is not checked: the getter's row must hold at
    // least n + 1 of them.
    const PathSegment& segment = *lists[n];
    const Selector& selector = segment.selector;
    if (selector.kind == Selector::kName) {
      if (!byName(selector.name, index))
        return Fail(kOutOfRange, "The attribute path '" + text + "' names no element: there is no " + segment.name +
                                     " '" + selector.name + "'.");
      return true;
    }
    // A missing selector is treated as index 0, so it fails too when the list is empty: "[0] of
    // 0".
    const std::uint64_t wanted = selector.kind == Selector::kIndex ? selector.index : 0;
    if (wanted >= size)
      return Fail(kOutOfRange, "The attribute path '" + text + "' is out of range: " + segment.name + "[" +
                                   std::to_string(wanted) + "] of " + std::to_string(size) + ".");
    // The value is below `size` here, so the narrowing cannot lose anything.
    index = static_cast<size_t>(wanted);
    return true;
  }
};

// For lists whose elements cannot be picked by name: any name ends in the "there is no" failure of
// Select.
bool NoNames(const std::string&, size_t&) { return false; }

using Getter = bool (*)(Lookup&, std::string&);

// --- project ---

const std::vector<PipeSystem>* SystemList(Lookup& l, bool cooling) {
  // Null only without a project, with the failure recorded; an empty list is still returned as a
  // list.
  const ProjectModel* project = l.Project();
  if (project == nullptr) return nullptr;
  return cooling ? &project->coolingSystems() : &project->heatingSystems();
}

// An id is looked up through the project and turned into an index, so that names and indexes share
// the range and failure handling of Select.
template <bool kCooling>
const PipeSystem* SelectedSystem(Lookup& l) {
  const std::vector<PipeSystem>* list = SystemList(l, kCooling);
  if (list == nullptr) return nullptr;
  size_t index = 0;
  auto byId = [&](const std::string& id, size_t& at) {
    const PipeSystem* found = l.workspace.project()->FindSystem(id);
    // A system of the other kind counts as not found, so a heating path cannot reach a cooling
    // system by its id. The subtraction below also depends on this, as it is only defined within
    // one vector.
    if (found == nullptr || found->cooling != kCooling) return false;
    at = static_cast<size_t>(found - list->data());
    return true;
  };
  if (!l.Select(0, list->size(), byId, index)) return nullptr;
  return &(*list)[index];
}

// The field is a template argument so that each instance is a plain function that fits the Getter
// pointer in the tables.
template <bool kCooling, std::string PipeSystem::*kField>
bool SystemText(Lookup& l, std::string& value) {
  const PipeSystem* system = SelectedSystem<kCooling>(l);
  if (system == nullptr) return false;
  value = system->*kField;
  return true;
}

template <bool kCooling>
bool SystemLiquidName(Lookup& l, std::string& value) {
  const PipeSystem* system = SelectedSystem<kCooling>(l);
  if (system == nullptr) return false;
  const TransferMedium* medium = l.workspace.project()->FindMedium(system->liquidId);
  // A liquid id that the project's media do not contain gives an empty name and still succeeds.
  value = medium != nullptr ? medium->name : "";
  return true;
}

// Does not go through Select, so an empty list gives "0" where reading an element would be out of
// range.
template <bool kCooling>
bool SystemCount(Lookup& l, std::string& value) {
  const std::vector<PipeSystem>* list = SystemList(l, kCooling);
  if (list == nullptr) return false;
  value = std::to_string(list->size());
  return true;
}

const TransferMedium* SelectedMedium(Lookup& l) {
  const ProjectModel* project = l.Project();
  if (project == nullptr) return nullptr;
  size_t index = 0;
  auto byId = [&](const std::string& id, size_t& at) {
    const TransferMedium* found = project->FindMedium(id);
    if (found == nullptr) return false;
    // Pointer arithmetic gives the index, which presumes that FindMedium returns an element of
    // transferMedia() itself.
    at = static_cast<size_t>(found - project->transferMedia().data());
    return true;
  };
  if (!l.Select(0, project->transferMedia().size(), byId, index)) return nullptr;
  return &project->transferMedia()[index];
}

// Works like SystemText: one instance per field, each with its own row in kValues.
template <std::string TransferMedium::*kField>
bool MediumText(Lookup& l, std::string& value) {
  const TransferMedium* medium = SelectedMedium(l);
  if (medium == nullptr) return false;
  value = medium->*kField;
  return true;
}

// Fails only without a project; a project without media gives "0".
bool MediumCount(Lookup& l, std::string& value) {
  const ProjectModel* project = l.Project();
  if (project == nullptr) return false;
  value = std::to_string(project->transferMedia().size());
  return true;
}

const Floor* SelectedFloor(Lookup& l) {
  const ProjectModel* project = l.Project();
  if (project == nullptr) return nullptr;
  size_t index = 0;
  auto byId = [&](const std::string& id, size_t& at) {
    const Floor* found = project->FindFloor(id);
    // An unknown id makes Select report the failure, so nothing is recorded here.
    if (found == nullptr) return false;
    at = static_cast<size_t>(found - project->floors().data());
    return true;
  };
  if (!l.Select(0, project->floors().size(), byId, index)) return nullptr;
  return &project->floors()[index];
}

// The comma expression assigns only after the null test and makes the whole condition true; many
// of the getters below use the same form.
bool FloorId(Lookup& l, std::string& value) {
  const Floor* floor = SelectedFloor(l);
  return floor != nullptr && (value = floor->id, true);
}
bool FloorName(Lookup& l, std::string& value) {
  const Floor* floor = SelectedFloor(l);
  return floor != nullptr && (value = floor->name, true);
}
bool FloorPosition(Lookup& l, std::string& value) {
  const Floor* floor = SelectedFloor(l);
  return floor != nullptr && (value = FormatPoint(floor->position), true);
}
// Needs only the project, since counting picks no element.
bool FloorCount(Lookup& l, std::string& value) {
  const ProjectModel* project = l.Project();
  return project != nullptr && (value = std::to_string(project->floors().size()), true);
}

// A QPD class named in the selector that the project does not have counts as one without parts.
bool SelectedClass(Lookup& l, const QpdClass*& qpdClass) {
  // Null together with true is a valid result here: the selector names a class that the project
  // does not have. False means that a failure is recorded.
  qpdClass = nullptr;
  const ProjectModel* project = l.Project();
  if (project == nullptr) return false;
  const Selector& selector = l.lists[0]->selector;
  // Names are handled before Select because Select would turn an unknown name into a failure,
  // while a count of its parts has to be 0.
  if (selector.kind == Selector::kName) {
    qpdClass = project->FindClass(selector.name);
    return true;
  }
  size_t index = 0;
  // Only an index or a missing selector gets this far, so NoNames is not reached.
  if (!l.Select(0, project->classes().size(), NoNames, index)) return false;
  qpdClass = &project->classes()[index];
  return true;
}

bool ClassName(Lookup& l, std::string& value) {
  const QpdClass* qpdClass;
  if (!SelectedClass(l, qpdClass)) return false;
  // A class without an entry has no name to give, so here the null becomes a failure. It can only
  // stem from a name selector, which is why selector.name is filled for the sentence.
  if (qpdClass == nullptr)
    return l.Fail(kOutOfRange, "The attribute path '" + l.text + "' names no element: the project has no QPD class '" +
                                   l.lists[0]->selector.name + "'.");
  value = qpdClass->name;
  return true;
}
bool ClassCount(Lookup& l, std::string& value) {
  const ProjectModel* project = l.Project();
  return project != nullptr && (value = std::to_string(project->classes().size()), true);
}
// Count(/Project/QPDClass[x]/Part) gives "0" when the project has no class x, but an index beyond
// the classes fails.
bool ClassPartCount(Lookup& l, std::string& value) {
  const QpdClass* qpdClass;
  if (!SelectedClass(l, qpdClass)) return false;
  value = std::to_string(qpdClass != nullptr ? qpdClass->parts.size() : 0);
  return true;
}

template <std::string ProjectProduct::*kField>
bool ClassPartText(Lookup& l, std::string& value) {
  const QpdClass* qpdClass;
  if (!SelectedClass(l, qpdClass)) return false;
  // Static because `parts` is a reference that needs a living vector when there is no class.
  static const std::vector<ProjectProduct> kNone;
  const std::vector<ProjectProduct>& parts = qpdClass != nullptr ? qpdClass->parts : kNone;
  size_t index = 0;
  // The part is the second repeated element of the path, hence 1. For an absent class the list is
  // empty, so every index is out of range.
  if (!l.Select(1, parts.size(), NoNames, index)) return false;
  value = parts[index].*kField;
  return true;
}

// Drawings can be picked by index or by file; what counts as the same file is decided by
// FindDrawing.
const ProjectDrawing* SelectedDrawing(Lookup& l) {
  const ProjectModel* project = l.Project();
  if (project == nullptr) return nullptr;
  size_t index = 0;
  auto byFile = [&](const std::string& file, size_t& at) {
    const ProjectDrawing* found = project->FindDrawing(file);
    if (found == nullptr) return false;
    at = static_cast<size_t>(found - project->drawings().data());
    return true;
  };
  if (!l.Select(0, project->drawings().size(), byFile, index)) return nullptr;
  return &project->drawings()[index];
}
bool DrawingFile(Lookup& l, std::string& value) {
  const ProjectDrawing* drawing = SelectedDrawing(l);
  return drawing != nullptr && (value = drawing->file, true);
}
bool DrawingFloorId(Lookup& l, std::string& value) {
  const ProjectDrawing* drawing = SelectedDrawing(l);
  return drawing != nullptr && (value = drawing->floorId, true);
}
// Counts the drawings that the project lists, whichever one is open.
bool DrawingCount(Lookup& l, std::string& value) {
  const ProjectModel* project = l.Project();
  return project != nullptr && (value = std::to_string(project->drawings().size()), true);
}

// --- the open drawing ---

bool DwgProjectFile(Lookup& l, std::string& value) {
  // Asks for no project, so this path does not fail; it gives whatever path the workspace holds.
  value = l.workspace.projectPath();
  return true;
}
bool DwgFileName(Lookup& l, std::string& value) {
  value = l.workspace.drawing().fileName();
  return true;
}

const ProjectDrawing* DwgEntry(Lookup& l) {
  // Has to come first: the workspace's entry is only looked at with a project open, and the
  // missing project is reported as such instead of as a missing floor.
  if (l.Project() == nullptr) return nullptr;
  const ProjectDrawing* entry = l.workspace.drawingEntry();
  if (entry == nullptr || entry->floorId.empty())
    l.Fail(kNoSuchPath, "The attribute path '" + l.text + "' has no value: the project gives the drawing " +
                            l.workspace.drawing().fileName() + " no floor.");
  // Repeats the condition above so that callers receive either an entry with a floor id or null
  // with the failure recorded.
  return entry != nullptr && !entry->floorId.empty() ? entry : nullptr;
}
bool DwgFloorId(Lookup& l, std::string& value) {
  const ProjectDrawing* entry = DwgEntry(l);
  return entry != nullptr && (value = entry->floorId, true);
}
bool DwgFloorName(Lookup& l, std::string& value) {
  const ProjectDrawing* entry = DwgEntry(l);
  if (entry == nullptr) return false;
  const Floor* floor = l.workspace.project()->FindFloor(entry->floorId);
  // A floor id that the project's floors do not contain gives an empty name, not a failure.
  value = floor != nullptr ? floor->name : "";
  return true;
}
bool DwgFloorPosition(Lookup& l, std::string& value) {
  const ProjectDrawing* entry = DwgEntry(l);
  // Taken from the drawing's entry, not from the Floor that its id refers to.
  return entry != nullptr && (value = FormatPoint(entry->floorPosition), true);
}

// --- parts ---

bool PartId(Lookup& l, std::string& value) {
  // Needs no project, so parts can be read from a drawing alone; the same holds for the getters
  // below that use only the part.
  const Part* part = l.NeedPart();
  return part != nullptr && (value = FormatHandle(part->handle), true);
}
bool PartTypeId(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = std::to_string(part->typeId), true);
}
bool PartTypeDefineName(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = PartTypeDefine(part->typeId), true);
}

// Gives only a part that has a system id, though that system need not exist in the project.
const Part* SystemPart(Lookup& l) {
  const Part* part = l.NeedPart();
  if (part != nullptr && part->systemId.empty()) {
    l.Fail(kNoSuchPath, "The attribute path '" + l.text + "' has no value: the part " + FormatHandle(part->handle) +
                            " belongs to no system.");
    return nullptr;
  }
  return part;
}
// Checks in the order part, system id, project, system, and the first one missing decides the
// status. A part without a system is therefore reported as such even when no project is open.
const PipeSystem* PartSystem(Lookup& l) {
  const Part* part = SystemPart(l);
  if (part == nullptr) return nullptr;
  const ProjectModel* project = l.Project();
  if (project == nullptr) return nullptr;
  const PipeSystem* system = project->FindSystem(part->systemId);
  if (system == nullptr)
    l.Fail(kNoSuchPath, "The attribute path '" + l.text + "' has no value: the part's system " + part->systemId +
                            " is not in the project.");
  return system;
}
// The id stands in the part itself, so it can be read even without a project or when the project
// lacks the system.
bool PartSystemId(Lookup& l, std::string& value) {
  const Part* part = SystemPart(l);
  return part != nullptr && (value = part->systemId, true);
}
bool PartSystemName(Lookup& l, std::string& value) {
  const PipeSystem* system = PartSystem(l);
  return system != nullptr && (value = system->name, true);
}
bool PartSystemSide(Lookup& l, std::string& value) {
  const Part* part = SystemPart(l);
  if (part == nullptr) return false;
  // A part on neither side gives an empty text here, whereas PartSystemTypeId fails for it because
  // it has no type to choose.
  value = part->side == SystemSide::kSupply ? "Supply" : part->side == SystemSide::kReturn ? "Return" : "";
  return true;
}
bool PartSystemTypeId(Lookup& l, std::string& value) {
  const PipeSystem* system = PartSystem(l);
  if (system == nullptr) return false;
  // l.part is not null at this point, as PartSystem has already gone through NeedPart.
  if (l.part->side == SystemSide::kNone)
    return l.Fail(kNoSuchPath, "The attribute path '" + l.text + "' has no value: the part " +
                                   FormatHandle(l.part->handle) + " lies on neither side of its system.");
  value = std::to_string(l.part->side == SystemSide::kSupply ? system->supplyTypeId : system->returnTypeId);
  return true;
}
bool PartSystemVolume(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  if (part == nullptr) return false;
  // Uses NeedPart instead of SystemPart because a part without a system has the volume "0" and is
  // no failure.
  value = part->systemId.empty() ? "0" : FormatNumber(l.workspace.SystemVolume(part->systemId));
  return true;
}
bool PartPackageId(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = part->packageId, true);
}
// A part in no package and a package unknown to the drawing both give an empty list and succeed.
bool PartPackageList(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  if (part == nullptr) return false;
  value.clear();
  if (part->packageId.empty()) return true;
  const std::vector<std::uint64_t>* members = l.workspace.drawing().PackageParts(part->packageId);
  if (members == nullptr) return true;
  for (std::uint64_t handle : *members) {
    // The blank goes before every handle but the first, so the list has none at its ends.
    if (!value.empty()) value += ' ';
    value += FormatHandle(handle);
  }
  return true;
}
bool PartPosition(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = FormatPoint(part->position), true);
}
// The product of a placed component; empty texts (and 0) for any other part.
template <std::string Part::*field>
bool PartProductText(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = part->*field, true);
}
// The index is given as the part stores it and is not checked against the sizes of its product.
bool PartProductSizeIndex(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = std::to_string(part->sizeIndex), true);
}
bool PartInnerDiameter(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = FormatNumber(part->innerDiameter), true);
}
bool PartLength(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = FormatNumber(part->length), true);
}
bool PartWaterContent(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = FormatNumber(part->waterContent), true);
}
bool PartConnectionCount(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = std::to_string(part->connections.size()), true);
}
// Connection[1] gives the handle at position 1, the second one. A part without connections fails
// even when no selector is written.
bool PartConnectedTo(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  if (part == nullptr) return false;
  size_t index = 0;
  if (!l.Select(0, part->connections.size(), NoNames, index)) return false;
  value = FormatHandle(part->connections[index]);
  return true;
}
bool PartNodeDrawing(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = part->nodeDrawing, true);
}
// Without a node drawing there is no partner to name; "0" is given then and nodePartner is not
// read.
bool PartNodePartner(Lookup& l, std::string& value) {
  const Part* part = l.NeedPart();
  return part != nullptr && (value = part->nodeDrawing.empty() ? "0" : FormatHandle(part->nodePartner), true);
}

// The paths, written with "[]" after each repeated element. Counts name the repeated element
// last.
struct Row {
  // Must be in lower case, because it is compared with the lower-case shape of the parsed path.
  const char* shape;
  // Reads lists[0], and lists[1] where it needs it, so the row's "[]" marks must match what the
  // getter selects.
  Getter get;
};
// Rows for plain paths. A new path needs just a row here and a getter; without a row it is
// reported as not existing.
constexpr Row kValues[] = {
    {"/project/heating/system[]/id", SystemText<false, &PipeSystem::id>},
    {"/project/heating/system[]/name", SystemText<false, &PipeSystem::name>},
    {"/project/heating/system[]/usercode", SystemText<false, &PipeSystem::userCode>},
    {"/project/heating/system[]/temp/supply", SystemText<false, &PipeSystem::tempSupply>},
    {"/project/heating/system[]/temp/return", SystemText<false, &PipeSystem::tempReturn>},
    {"/project/heating/system[]/liquid/id", SystemText<false, &PipeSystem::liquidId>},
    {"/project/heating/system[]/liquid/name", SystemLiquidName<false>},
    {"/project/cooling/system[]/id", SystemText<true, &PipeSystem::id>},
    {"/project/cooling/system[]/name", SystemText<true, &PipeSystem::name>},
    {"/project/cooling/system[]/usercode", SystemText<true, &PipeSystem::userCode>},
    {"/project/cooling/system[]/temp/supply", SystemText<true, &PipeSystem::tempSupply>},
    {"/project/cooling/system[]/temp/return", SystemText<true, &PipeSystem::tempReturn>},
    {"/project/cooling/system[]/liquid/id", SystemText<true, &PipeSystem::liquidId>},
    {"/project/cooling/system[]/liquid/name", SystemLiquidName<true>},
    {"/project/heating/transfermedia[]/id", MediumText<&TransferMedium::id>},
    {"/project/heating/transfermedia[]/name", MediumText<&TransferMedium::name>},
    {"/project/floor[]/id", FloorId},
    {"/project/floor[]/name", FloorName},
    {"/project/floor[]/position", FloorPosition},
    {"/project/qpdclass[]/name", ClassName},
    {"/project/qpdclass[]/part[]/usercode", ClassPartText<&ProjectProduct::userCode>},
    {"/project/qpdclass[]/part[]/productfamilykey", ClassPartText<&ProjectProduct::familyKey>},
    {"/project/qpdclass[]/part[]/productkey", ClassPartText<&ProjectProduct::productKey>},
    {"/project/drawing[]/file", DrawingFile},
    {"/project/drawing[]/floor/id", DrawingFloorId},
    {"/dwg/epjfilename", DwgProjectFile},
    {"/dwg/filename", DwgFileName},
    {"/dwg/floor/id", DwgFloorId},
    {"/dwg/floor/name", DwgFloorName},
    {"/dwg/floor/position/wcs", DwgFloorPosition},
    {"/part/id", PartId},
    {"/part/type/id", PartTypeId},
    {"/part/type/define", PartTypeDefineName},
    {"/part/system/id", PartSystemId},
    {"/part/system/name", PartSystemName},
    {"/part/system/side", PartSystemSide},
    {"/part/system/type/id", PartSystemTypeId},
    {"/part/systemvolume/mm3", PartSystemVolume},
    {"/part/package/id", PartPackageId},
    {"/part/package/partlist", PartPackageList},
    {"/part/position/wcs", PartPosition},
    {"/part/innerdiameter/mm", PartInnerDiameter},
    {"/part/product/usercode", PartProductText<&Part::productUserCode>},
    {"/part/product/productfamilykey", PartProductText<&Part::productFamilyKey>},
    {"/part/product/productkey", PartProductText<&Part::productKey>},
    {"/part/product/sizeindex", PartProductSizeIndex},
    {"/part/length/mm", PartLength},
    {"/part/watercontent/mm3", PartWaterContent},
    {"/part/connection[]/connectedto", PartConnectedTo},
    {"/part/node/drawing", PartNodeDrawing},
    {"/part/node/partner", PartNodePartner},
};
// Rows for Count( ). They form a table of their own because a count and a value may be asked for
// similar shapes, and a path found only in kValues cannot be counted.
constexpr Row kCounts[] = {
    {"/project/heating/system[]", SystemCount<false>},
    {"/project/cooling/system[]", SystemCount<true>},
    {"/project/heating/transfermedia[]", MediumCount},
    {"/project/floor[]", FloorCount},
    {"/project/qpdclass[]", ClassCount},
    {"/project/qpdclass[]/part[]", ClassPartCount},
    {"/project/drawing[]", DrawingCount},
    {"/part/connection[]", PartConnectionCount},
};

struct Entry {
  Getter get;
  // One flag for each '/' in the key, so it is as long as the segments of any path with that
  // shape.
  std::vector<bool> repeated;  // per segment
};
using Table = std::unordered_map<std::string, Entry>;

// Splits a row into its key and its flags: "/part/connection[]/connectedto" gives the key
// "/part/connection/connectedto" with false, true, false.
Table MakeTable(const Row* rows, size_t count) {
  Table table;
  for (size_t r = 0; r < count; ++r) {
    std::string key;
    Entry entry{rows[r].get, {}};
    for (const char* p = rows[r].shape; *p != '\0'; ++p) {
      if (*p == '[') {
        // Marks the element being read, so a "[]" needs a '/' and a name before it; at the start
        // of a shape, back() would have nothing to refer to.
        entry.repeated.back() = true;
        ++p;  // the ']'
        continue;
      }
      if (*p == '/') entry.repeated.push_back(false);
      key += *p;
    }
    // emplace keeps the entry already there, so of two rows with the same key the first one
    // counts.
    table.emplace(key, entry);
  }
  return table;
}

// Built on the first call and kept for the rest of the run; every later read is a single hash
// look-up.
const Table& Values() {
  static const Table table = MakeTable(kValues, sizeof kValues / sizeof kValues[0]);
  return table;
}
const Table& Counts() {
  static const Table table = MakeTable(kCounts, sizeof kCounts / sizeof kCounts[0]);
  return table;
}

}  // namespace

// Works in stages: parse the text, find the part, look up the shape, check the selectors, then let
// the row's getter read the value. The first stage that fails sets `failure`, and `value` is empty
// whenever the result is false.
bool ResolveAttribute(ProjectWorkspace& workspace, const std::string& part, const std::string& text,
                      std::string& value, PathFailure& failure) {
  value.clear();
  failure = PathFailure();
  AttributePath path;
  std::string syntax;
  if (!ParseAttributePath(text, path, syntax)) {
    failure = {kBadPathSyntax, "The attribute path '" + text + "' is not valid: " + syntax + "."};
    return false;
  }
  const Part* found = nullptr;
  if (!part.empty()) {
    std::uint64_t handle = 0;
    // A text that is no handle, the handle 0 and a handle without a part all end in the same
    // failure.
    if (ParseHandle(part, handle) && handle != 0) found = workspace.drawing().FindPart(handle);
    // A named part has to exist even for paths that do not use it, such as those under /Project.
    if (found == nullptr) {
      failure = {kUnknownPart, "The part '" + part + "' is not a part of the drawing (attribute path '" + text + "')."};
      return false;
    }
  }
  const Table& table = path.count ? Counts() : Values();
  std::string shape;
  shape.reserve(text.size());
  path.ShapeInto(shape);
  // The shape holds no selectors, so "/Part[3]/Id" still finds its row; the loop below refuses the
  // selector.
  auto row = table.find(shape);
  if (row == table.end()) {
    failure = {kNoSuchPath, "The attribute path '" + text + "' does not exist."};
    return false;
  }
  Lookup lookup{workspace, found, text, failure};
  for (size_t i = 0; i < path.segments.size(); ++i) {
    const PathSegment& segment = path.segments[i];
    const bool last = i + 1 == path.segments.size();
    // The index is within range because the matching key has as many elements as the path.
    if (row->second.repeated[i]) {
      // Only the last element must be without a selector: Count(/Project/QPDClass[0]/Part) is
      // accepted, Count(/Part/Connection[1]) is not.
      if (path.count && last && segment.selector.kind != Selector::kNone) {
        failure = {kNoSuchPath, "The attribute path '" + text + "' counts a single " + segment.name +
                                    "; Count( ) takes the repeated element without a selector."};
        return false;
      }
      // Keeps a pointer into path.segments, so `path` must stay unchanged until the getter is
      // done. The parser's element limit keeps listCount within the array.
      lookup.lists[lookup.listCount++] = &segment;
    } else if (segment.selector.kind != Selector::kNone) {
      failure = {kNoSuchPath, "The attribute path '" + text + "' does not exist: " + segment.name +
                                  " is not a repeated element."};
      return false;
    }
  }
  // The getter has recorded its own status and sentence through lookup.failure, which refers to
  // the caller's object, so only the value is reset.
  if (!row->second.get(lookup, value)) {
    value.clear();
    return false;
  }
  return true;
}

}  // namespace zent

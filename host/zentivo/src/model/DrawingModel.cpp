// Parts from the extended data of a drawing's entities.
#include "DrawingModel.h"

#include <algorithm>
#include <cmath>

#include "Text.h"

namespace zent {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsText(const XDataItem& item) { return item.code == 1000; }
bool IsOpen(const XDataItem& item) { return item.code == 1002 && Trim(item.text) == "{"; }
bool IsClose(const XDataItem& item) { return item.code == 1002 && Trim(item.text) == "}"; }

// Reads a brace group starting at items[at] ("{"); at ends after the "}".
bool ReadGroup(const std::vector<XDataItem>& items, size_t& at, std::vector<XDataItem>& group,
               const std::string& key, std::string& error) {
  if (at >= items.size() || !IsOpen(items[at])) {
    error = key + " is not followed by a 1002 \"{\" group";
    return false;
  }
  for (++at; at < items.size(); ++at) {
    if (IsClose(items[at])) {
      ++at;
      return true;
    }
    if (items[at].code == 1002) {
      error = key + " holds a nested group";
      return false;
    }
    group.push_back(items[at]);
  }
  error = key + " has no closing 1002 \"}\"";
  return false;
}

bool HandleOf(const XDataItem& item, std::uint64_t& handle) {
  return item.code == 1005 && ParseHandle(item.text, handle);
}

}  // namespace

bool PartFromXData(const std::vector<XDataItem>& items, Part& part, std::string& error) {
  bool typed = false;
  size_t at = 0;
  while (at < items.size()) {
    if (!IsText(items[at])) {
      error = "expected a 1000 key, found group code " + std::to_string(items[at].code);
      return false;
    }
    const std::string key = Lower(Trim(items[at].text));
    ++at;
    if (key == "connections" || key == "node") {
      std::vector<XDataItem> group;
      if (!ReadGroup(items, at, group, Lower(key), error)) return false;
      if (key == "connections") {
        for (const XDataItem& item : group) {
          std::uint64_t handle;
          if (!HandleOf(item, handle)) {
            error = "a connection is not a 1005 handle";
            return false;
          }
          part.connections.push_back(handle);
        }
      } else {
        if (group.size() != 2 || !IsText(group[0]) || Trim(group[0].text).empty() ||
            !HandleOf(group[1], part.nodePartner)) {
          error = "node must hold a 1000 drawing file and a 1005 handle";
          return false;
        }
        part.nodeDrawing = Trim(group[0].text);
      }
      continue;
    }
    if (at >= items.size()) {
      error = "the key " + key + " has no value";
      return false;
    }
    const XDataItem& value = items[at++];
    if (key == "type") {
      if (value.code != 1070 && value.code != 1071) {
        error = "type is not a 1070 or 1071 number";
        return false;
      }
      part.typeId = static_cast<long>(value.integer);
      typed = true;
    } else if (key == "system") {
      if (!IsText(value)) {
        error = "system is not a 1000 text";
        return false;
      }
      part.systemId = Trim(value.text);
    } else if (key == "side") {
      const std::string side = Lower(Trim(value.text));
      if (!IsText(value) || (side != "supply" && side != "return")) {
        error = "side is neither SUPPLY nor RETURN";
        return false;
      }
      part.side = side == "supply" ? SystemSide::kSupply : SystemSide::kReturn;
    } else if (key == "diameter" || key == "content") {
      if (value.code != 1040 || !std::isfinite(value.real) || value.real < 0.0) {
        error = key + " is not a 1040 number of at least 0";
        return false;
      }
      if (key == "diameter") part.innerDiameter = value.real;
      else part.waterContent = value.real * 1.0e6;  // litres to mm3
    } else if (key == "package" || key == "usercode" || key == "productfamilykey" || key == "productkey") {
      if (!IsText(value)) {
        error = key + " is not a 1000 text";
        return false;
      }
      std::string& field = key == "package"    ? part.packageId
                           : key == "usercode" ? part.productUserCode
                           : key == "productkey" ? part.productKey
                                                 : part.productFamilyKey;
      field = Trim(value.text);
    } else if (key == "sizeindex") {
      if (value.code != 1070 && value.code != 1071) {
        error = "sizeindex is not a 1070 or 1071 number";
        return false;
      }
      part.sizeIndex = static_cast<long>(value.integer);
    } else if (IsOpen(value)) {
      // A key of a later version with a group: skip the group.
      std::vector<XDataItem> ignored;
      --at;
      if (!ReadGroup(items, at, ignored, key, error)) return false;
    }
    // Other keys of a later version carry one value, which is skipped.
  }
  if (!typed) {
    error = "it has no type";
    return false;
  }
  return true;
}

bool DrawingModel::MakePart(const EntitySnapshot& entity, const std::string& fileName, Part& part,
                            std::string& sentence) {
  part = Part();
  part.handle = entity.handle;
  std::string error;
  if (!PartFromXData(entity.xdata, part, error)) {
    sentence = "The part " + FormatHandle(entity.handle) + " of " + fileName + " is left out: " + error + ".";
    return false;
  }
  {
    const std::vector<Point3>& v = entity.vertices;
    switch (entity.kind) {
      case EntityKind::kLine:
        if (v.size() >= 2) {
          part.length = Distance(v[0], v[1]);
          part.position = {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, (v[0].z + v[1].z) / 2};
          part.ends = {v[0], v[1]};
        }
        break;
      case EntityKind::kPolyline:
        for (size_t i = 0; i + 1 < v.size(); ++i)
          part.length += ArcLength(v[i], v[i + 1], i < entity.bulges.size() ? entity.bulges[i] : 0.0);
        if (entity.closed && v.size() > 2)
          part.length += ArcLength(v.back(), v.front(), v.size() <= entity.bulges.size() ? entity.bulges[v.size() - 1] : 0.0);
        if (!v.empty()) {
          part.position = v[0];
          part.ends = {v.front(), entity.closed ? v.front() : v.back()};
        }
        break;
      default:
        if (!v.empty()) part.position = v[0];
        break;
    }
  }
  return true;
}

void DrawingModel::Build(const DrawingSnapshot& snapshot, const std::function<void(const std::string&)>& warn) {
  Start(snapshot.fileName, snapshot.projectName);
  m_parts.reserve(snapshot.entities.size());
  m_sequence.reserve(snapshot.entities.size());
  m_position.reserve(snapshot.entities.size());
  for (const EntitySnapshot& entity : snapshot.entities) Add(entity, warn);
  Finish();
}

void DrawingModel::Start(const std::string& fileName, const std::string& projectName) {
  m_fileName = fileName;
  m_projectName = projectName;
  m_parts.clear();
  m_sequence.clear();
  m_position.clear();
  m_highest = 0;
  m_twice = false;
}

void DrawingModel::Add(const EntitySnapshot& entity, const std::function<void(const std::string&)>& warn) {
  if (entity.xdata.empty()) return;
  Part part;
  std::string sentence;
  if (MakePart(entity, m_fileName, part, sentence) && !m_parts.emplace(part.handle, std::move(part)).second)
    sentence = "The part " + FormatHandle(entity.handle) + " of " + m_fileName + " is there twice; the second is left out.";
  if (!sentence.empty() && warn) warn(sentence);
  if (!m_position.emplace(entity.handle, m_sequence.size()).second) m_twice = true;
  m_sequence.push_back({entity.handle, std::move(sentence)});
  m_highest = std::max(m_highest, entity.handle);
}

void DrawingModel::Finish() { Index(); }

bool DrawingModel::Update(const DrawingChanges& changes, const std::function<void(const std::string&)>& warn) {
  if (m_twice || m_position.count(0) || changes.fileName != m_fileName) return false;
  // New entities with data must come after every one the model has, in the order of their
  // handles, as the drawing appends them; anything else is left to a rebuild.
  std::uint64_t last = m_highest;
  for (const EntitySnapshot& entity : changes.entities) {
    if (entity.xdata.empty()) return false;
    if (m_position.count(entity.handle)) continue;
    if (entity.handle <= last) return false;
    last = entity.handle;
  }
  m_projectName = changes.projectName;
  bool removed = false;
  for (std::uint64_t handle : changes.without) {
    auto found = m_position.find(handle);
    if (found == m_position.end()) continue;
    m_parts.erase(handle);
    m_sequence[found->second].handle = 0;  // taken out below
    m_position.erase(found);
    removed = true;
  }
  for (const EntitySnapshot& entity : changes.entities) {
    Part part;
    std::string sentence;
    const bool made = MakePart(entity, m_fileName, part, sentence);
    auto found = m_position.find(entity.handle);
    if (found == m_position.end()) {
      m_position.emplace(entity.handle, m_sequence.size());
      m_sequence.push_back({entity.handle, std::string()});
      m_highest = entity.handle;
      found = m_position.find(entity.handle);
    }
    m_sequence[found->second].leftOut = sentence;
    if (made)
      m_parts[entity.handle] = std::move(part);
    else
      m_parts.erase(entity.handle);
  }
  if (removed) {
    size_t kept = 0;
    for (size_t i = 0; i < m_sequence.size(); ++i) {
      if (m_sequence[i].handle == 0) continue;
      m_position[m_sequence[i].handle] = kept;
      if (kept != i) m_sequence[kept] = std::move(m_sequence[i]);
      ++kept;
    }
    m_sequence.resize(kept);
  }
  if (warn)
    for (const Entry& entry : m_sequence)
      if (!entry.leftOut.empty()) warn(entry.leftOut);
  Index();
  return true;
}

void DrawingModel::Index() {
  m_packages.clear();
  m_systems.clear();
  m_order.clear();
  m_order.reserve(m_parts.size());
  // Parts come in runs of one system and package: the share and the package of the part before
  // are found again without a key made and looked up.
  const std::string* lastSystem = nullptr;
  SystemShare* lastShare = nullptr;
  const std::string* lastPackage = nullptr;
  std::vector<std::uint64_t>* lastPackageParts = nullptr;
  for (const Entry& entry : m_sequence) {
    if (!entry.leftOut.empty()) continue;
    const Part& part = m_parts.at(entry.handle);
    m_order.push_back(part.handle);
    if (!part.packageId.empty()) {
      if (lastPackage == nullptr || *lastPackage != part.packageId) {
        lastPackage = &part.packageId;
        lastPackageParts = &m_packages[Lower(part.packageId)];
      }
      lastPackageParts->push_back(part.handle);
    }
    if (!part.systemId.empty()) {
      if (lastSystem == nullptr || *lastSystem != part.systemId) {
        lastSystem = &part.systemId;
        lastShare = &m_systems[Lower(part.systemId)];
      }
      SystemShare& share = *lastShare;
      share.pipeWater += part.length * kPi * (part.innerDiameter / 2.0) * (part.innerDiameter / 2.0);
      share.componentWater += part.waterContent;
      share.parts.push_back(part.handle);
      if (!part.nodeDrawing.empty()) share.nodeDrawings.emplace(Lower(part.nodeDrawing), part.nodeDrawing);
    }
  }
  for (auto& package : m_packages) std::sort(package.second.begin(), package.second.end());
  for (auto& system : m_systems) std::sort(system.second.parts.begin(), system.second.parts.end());
  std::sort(m_order.begin(), m_order.end());
}

void DrawingModel::ForEachPart(const std::function<void(const Part&)>& visit) const {
  for (std::uint64_t handle : m_order) visit(m_parts.at(handle));
}

const Part* DrawingModel::FindPart(std::uint64_t handle) const {
  auto found = m_parts.find(handle);
  return found == m_parts.end() ? nullptr : &found->second;
}

const std::vector<std::uint64_t>* DrawingModel::PackageParts(const std::string& packageId) const {
  auto found = m_packages.find(Lower(packageId));
  return found == m_packages.end() ? nullptr : &found->second;
}

const SystemShare* DrawingModel::Share(const std::string& systemId) const {
  auto found = m_systems.find(Lower(systemId));
  return found == m_systems.end() ? nullptr : &found->second;
}

}  // namespace zent

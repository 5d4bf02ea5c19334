// Output of the compiler: the resource table (layout in win32restable.h) and the C++ source that
// places it in the module's resource section.
#include <algorithm>
#include <cstdio>
#include <map>

#include "vornrc.h"
#include "win32restable.h"

namespace vornrc {

std::vector<uint8_t> BuildTable(const ResourceSet& set) {
  std::vector<const Resource*> sorted;
  for (const Resource& r : set.resources) sorted.push_back(&r);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
    if (!(a->type == b->type)) return a->type < b->type;
    if (!(a->name == b->name)) return a->name < b->name;
    return a->language < b->language;
  });

  size_t namesStart = WIN32RES_HEADER_SIZE + WIN32RES_ENTRY_SIZE * sorted.size();
  ByteWriter names;
  std::map<std::u16string, uint32_t> nameOffsets;
  auto ref = [&](const ResId& id) -> uint32_t {
    if (id.isNumber) return id.number;
    auto it = nameOffsets.find(id.text);
    if (it != nameOffsets.end()) return it->second;
    if (id.text.size() > 0xFFFF) Fail(Location{}, "resource name too long");
    uint32_t offset = static_cast<uint32_t>(namesStart + names.Size());
    names.U16(static_cast<uint32_t>(id.text.size()));
    for (char16_t c : id.text) names.U16(c);
    nameOffsets[id.text] = offset;
    return WIN32RES_NAMED | offset;
  };
  std::vector<std::pair<uint32_t, uint32_t>> refs;
  for (const Resource* r : sorted) refs.emplace_back(ref(r->type), ref(r->name));

  ByteWriter out;
  out.U32(WIN32RES_MAGIC);
  out.U16(WIN32RES_VERSION);
  out.U16(WIN32RES_ENTRY_SIZE);
  out.U32(static_cast<uint32_t>(sorted.size()));
  out.U32(0);  // tableSize, set below
  size_t dataOffset = namesStart + names.Size();
  std::vector<size_t> offsets;
  for (const Resource* r : sorted) {
    dataOffset = (dataOffset + WIN32RES_DATA_ALIGN - 1) / WIN32RES_DATA_ALIGN * WIN32RES_DATA_ALIGN;
    offsets.push_back(dataOffset);
    dataOffset += r->data.size();
  }
  if (dataOffset > 0x7FFFFFFF) Fail(Location{}, "resources too large");
  for (size_t i = 0; i < sorted.size(); ++i) {
    out.U32(refs[i].first);
    out.U32(refs[i].second);
    out.U16(sorted[i]->language);
    out.U16(0);
    out.U32(static_cast<uint32_t>(offsets[i]));
    out.U32(static_cast<uint32_t>(sorted[i]->data.size()));
  }
  out.Append(names.bytes);
  for (size_t i = 0; i < sorted.size(); ++i) {
    while (out.Size() < offsets[i]) out.U8(0);
    out.Append(sorted[i]->data);
  }
  uint32_t total = static_cast<uint32_t>(out.Size());
  out.bytes[12] = total & 0xFF;
  out.bytes[13] = (total >> 8) & 0xFF;
  out.bytes[14] = (total >> 16) & 0xFF;
  out.bytes[15] = (total >> 24) & 0xFF;
  return std::move(out.bytes);
}

std::string EmitSource(const std::vector<uint8_t>& table, const std::string& scriptPath) {
  std::string s;
  s += "// Resource table compiled by vornrc from " + scriptPath + ". Generated: do not edit.\n";
  s += "// Nothing refers to it: the personality finds it in the \"" WIN32RES_SECTION "\" section.\n";
  s += "namespace {\n";
  s += "__attribute__((used, retain, section(\"" WIN32RES_SECTION "\"), aligned(" +
       std::to_string(WIN32RES_TABLE_ALIGN) + ")))\n";
  s += "const unsigned char kResourceTable[" + std::to_string(table.size()) + "] = {";
  char buf[8];
  for (size_t i = 0; i < table.size(); ++i) {
    if (i % 16 == 0) s += "\n   ";
    std::snprintf(buf, sizeof buf, " 0x%02x,", table[i]);
    s += buf;
  }
  s += "\n};\n}  // namespace\n";
  return s;
}

}  // namespace vornrc

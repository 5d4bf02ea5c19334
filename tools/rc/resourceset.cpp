// The resources a script defines: names, duplicates, and string tables gathered into blocks.
#include "vornrc.h"

namespace vornrc {

// Compares just the field that isNumber selects, as operator== does, so the value of the other
// field has no influence.
bool ResId::operator<(const ResId& o) const {
  if (isNumber != o.isNumber) return isNumber;  // numbers before names
  return isNumber ? number < o.number : text < o.text;
}

bool ResId::operator==(const ResId& o) const {
  return isNumber == o.isNumber && (isNumber ? number == o.number : text == o.text);
}

std::string ResId::Describe() const { return isNumber ? std::to_string(number) : "\"" + ToUtf8(text) + "\""; }

// The same type and name may occur again in another language. The error stands at the second
// definition and names the place of the first.
void ResourceSet::Add(Resource r) {
  for (const Resource& e : resources) {
    if (e.type == r.type && e.name == r.name && e.language == r.language) {
      Fail(r.where, "resource " + r.name.Describe() + " of type " + r.type.Describe() +
                        " is defined twice (first at " + e.where.file + "(" + std::to_string(e.where.line) + "))");
    }
  }
  resources.push_back(std::move(r));
}

// Run it once the string tables are complete. Each string becomes its length in UTF-16 units and
// then the units, without a terminator; an empty one is a single zero word. Clearing the blocks at
// the end keeps a second call from adding duplicates.
void AddStringBlocks(ResourceSet& set) {
  for (const auto& block : set.stringBlocks) {
    ByteWriter w;
    for (const std::u16string& s : block.second) {
      w.U16(static_cast<uint32_t>(s.size()));
      for (char16_t c : s) w.U16(c);
    }
    Resource r;
    r.type = ResId::Number(kRtString);
    r.name = ResId::Number(block.first.second);
    r.language = block.first.first;
    r.data = std::move(w.bytes);
    r.where = Location{"<string table>", 0};
    set.Add(std::move(r));
  }
  set.stringBlocks.clear();
}

}  // namespace vornrc

// Icons from .ico files: one RT_ICON resource per image and the RT_GROUP_ICON directory that
// names them, as the Windows resource compiler writes them.
#include <cstring>

#include "vornrc.h"

namespace vornrc {
namespace {

uint32_t Read16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t Read32(const std::string& b, size_t at) { return Read16(b, at) | (Read16(b, at + 2) << 16); }

}  // namespace

// Splits the file into resources. The 16-byte entries of the file's directory end in a 32-bit file
// offset; in the group resource that offset is replaced by the 16-bit id of the image's own
// resource, giving 14-byte entries.
void AddIconFile(ResourceSet& set, const ResId& name, uint16_t language, const std::string& path,
                 const Location& where) {
  std::string file;
  if (!ReadWholeFile(path, file)) Fail(where, "cannot read icon file " + path);
  set.inputs.push_back(path);
  // The size test must come first, since Read16 does not check its range.
  if (file.size() < 6 || Read16(file, 0) != 0 || Read16(file, 2) != 1) {
    Fail(where, "icon file " + path + " is not an icon");
  }
  uint32_t count = Read16(file, 4);
  if (count == 0 || file.size() < 6 + 16 * static_cast<size_t>(count)) {
    Fail(where, "icon file " + path + " is damaged: its directory is incomplete");
  }
  ByteWriter group;
  group.U16(0);
  group.U16(1);
  group.U16(count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = 6 + 16 * static_cast<size_t>(i);
    uint32_t size = Read32(file, e + 8), offset = Read32(file, e + 12);
    // Testing the offset first keeps the subtraction from wrapping, and no sum of two large 32-bit
    // values is formed that could overflow.
    if (offset > file.size() || size > file.size() - offset) {
      Fail(where, "icon file " + path + " is damaged: image " + std::to_string(i + 1) + " lies outside the file");
    }
    uint32_t planes = Read16(file, e + 4), bitCount = Read16(file, e + 6);
    bool png = size >= 8 && std::memcmp(file.data() + offset, "\x89PNG", 4) == 0;
    // Directories may leave planes or bit count at 0. For a bitmap image they are taken from its
    // 40-byte BITMAPINFOHEADER, at offsets 12 and 14; a PNG image has no such header.
    if ((planes == 0 || bitCount == 0) && !png && size >= 40 && Read32(file, offset) == 40) {
      if (planes == 0) planes = Read16(file, offset + 12);
      if (bitCount == 0) bitCount = Read16(file, offset + 14);
    }
    // The counter belongs to the whole set, so images of different icons in one script get
    // different ids.
    uint16_t id = set.nextIconId++;
    Resource image;
    image.type = ResId::Number(kRtIcon);
    image.name = ResId::Number(id);
    image.language = language;
    image.data.assign(file.begin() + offset, file.begin() + offset + size);
    image.where = where;
    set.Add(std::move(image));
    group.U8(static_cast<unsigned char>(file[e]));      // width
    group.U8(static_cast<unsigned char>(file[e + 1]));  // height
    group.U8(static_cast<unsigned char>(file[e + 2]));  // colour count
    group.U8(0);
    group.U16(planes);
    group.U16(bitCount);
    group.U32(size);
    group.U16(id);
  }
  Resource dir;
  dir.type = ResId::Number(kRtGroupIcon);
  dir.name = name;
  dir.language = language;
  dir.data = std::move(group.bytes);
  dir.where = where;
  set.Add(std::move(dir));
}

}  // namespace vornrc

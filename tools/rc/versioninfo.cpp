// Version resources in the VS_VERSIONINFO layout: nodes of (wLength, wValueLength, wType,
// UTF-16 key, value, children), key, value and children each starting on a 32-bit boundary.
#include "vornrc.h"

namespace vornrc {
namespace {

void WriteNode(ByteWriter& w, const VersionNode& n) {
  size_t start = w.Size();
  w.U16(0);  // wLength, set below
  uint32_t valueLength = n.isBlock ? 0 : n.isText ? static_cast<uint32_t>(n.text.size() + 1)
                                                  : static_cast<uint32_t>(n.binary.size());
  if (valueLength > 0xFFFF) Fail(Location{}, "version value too long");
  w.U16(valueLength);
  w.U16(n.isBlock || n.isText ? 1 : 0);
  w.Text(n.key);
  w.Align(4);
  if (!n.isBlock) {
    if (n.isText) {
      w.Text(n.text);
    } else {
      w.Append(n.binary);
    }
  }
  for (const VersionNode& child : n.children) {
    w.Align(4);
    WriteNode(w, child);
  }
  size_t length = w.Size() - start;
  if (length > 0xFFFF) Fail(Location{}, "version block \"" + ToUtf8(n.key) + "\" too long");
  w.Put16(start, static_cast<uint32_t>(length));
}

}  // namespace

std::vector<uint8_t> WriteVersionInfo(const VersionInfo& info) {
  VersionNode root;
  root.key = u"VS_VERSION_INFO";
  root.isBlock = false;
  root.isText = false;
  ByteWriter fixed;
  fixed.U32(0xFEEF04BDu);  // dwSignature
  fixed.U32(0x00010000u);  // dwStrucVersion
  fixed.U32(info.fileVersionMS);
  fixed.U32(info.fileVersionLS);
  fixed.U32(info.productVersionMS);
  fixed.U32(info.productVersionLS);
  fixed.U32(info.fileFlagsMask);
  fixed.U32(info.fileFlags);
  fixed.U32(info.fileOS);
  fixed.U32(info.fileType);
  fixed.U32(info.fileSubtype);
  fixed.U32(0);  // dwFileDateMS
  fixed.U32(0);  // dwFileDateLS
  root.binary = std::move(fixed.bytes);
  root.children = info.blocks;
  ByteWriter w;
  WriteNode(w, root);
  return std::move(w.bytes);
}

}  // namespace vornrc

// Dialog templates in the layout the dialog manager reads: DLGTEMPLATE for DIALOG and
// DLGTEMPLATEEX for DIALOGEX, each item starting on a 32-bit boundary.
#include "vornrc.h"

namespace vornrc {
namespace {

// A leading 0xFFFF word tells the reader that a 16-bit ordinal follows instead of characters, so
// button class atom 0x80 goes out as 0xFFFF, 0x0080.
void WriteTextOrOrdinal(ByteWriter& w, const TextOrOrdinal& v) {
  if (v.isOrdinal) {
    w.U16(0xFFFF);
    w.U16(v.ordinal);
  } else {
    w.Text(v.text);
  }
}

// The casts keep the two's complement bits of negative positions: -1 is stored as 0xFFFF.
void WriteBox(ByteWriter& w, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  w.U16(static_cast<uint16_t>(x));
  w.U16(static_cast<uint16_t>(y));
  w.U16(static_cast<uint16_t>(cx));
  w.U16(static_cast<uint16_t>(cy));
}

}  // namespace

std::vector<uint8_t> WriteDialog(const Dialog& d) {
  ByteWriter w;
  uint32_t count = static_cast<uint32_t>(d.controls.size());
  if (d.extended) {
    w.U16(1);       // dlgVer
    w.U16(0xFFFF);  // signature
    w.U32(d.helpId);
    w.U32(d.exStyle);
    w.U32(d.style);
  } else {
    w.U32(d.style);
    w.U32(d.exStyle);
  }
  w.U16(count);
  WriteBox(w, d.x, d.y, d.cx, d.cy);
  WriteTextOrOrdinal(w, d.menu);
  WriteTextOrOrdinal(w, d.className);
  w.Text(d.caption);
  // These fields have no marker of their own. The reader expects them when DS_SETFONT is in the
  // style, so that bit must agree with hasFont.
  if (d.hasFont) {
    w.U16(d.pointSize);
    if (d.extended) {
      w.U16(d.weight);
      w.U8(d.italic);
      w.U8(d.charset);
    }
    w.Text(d.typeface);
  }
  for (const DialogControl& c : d.controls) {
    // The strings and extra data of the item before can end at an odd word, so the padding goes
    // before each item and not after the last.
    w.Align(4);
    if (d.extended) {
      w.U32(c.helpId);
      w.U32(c.exStyle);
      w.U32(c.style);
    } else {
      w.U32(c.style);
      w.U32(c.exStyle);
    }
    WriteBox(w, c.x, c.y, c.cx, c.cy);
    if (d.extended) {
      w.U32(c.id);
    } else {
      w.U16(c.id);
    }
    WriteTextOrOrdinal(w, c.className);
    WriteTextOrOrdinal(w, c.text);
    w.U16(static_cast<uint32_t>(c.extra.size()));
    w.Append(c.extra);
  }
  return std::move(w.bytes);
}

}  // namespace vornrc

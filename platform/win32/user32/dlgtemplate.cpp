// Reading dialog templates: DLGTEMPLATE and DLGTEMPLATEEX as the resource compiler writes them
// and as Windows lays them out, every length checked against the bytes there are.
#include <algorithm>

#include "codepages.h"
#include "dialogs.h"

namespace win32p {

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;

class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool U8(BYTE& v) {
    if (size_ - pos_ < 1) return false;
    v = data_[pos_++];
    return true;
  }
  bool U16(WORD& v) {
    if (size_ - pos_ < 2) return false;
    v = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool U32(DWORD& v) {
    WORD low, high;
    if (!U16(low) || !U16(high)) return false;
    v = static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
    return true;
  }
  bool S16(short& v) {
    WORD w;
    if (!U16(w)) return false;
    v = static_cast<short>(w);
    return true;
  }
  bool Box(short& x, short& y, short& cx, short& cy) { return S16(x) && S16(y) && S16(cx) && S16(cy); }

  // A UTF-16 text up to its terminator, in the ANSI code page ('?' for what it lacks).
  bool Text(std::string& out, WORD first) {
    out.clear();
    for (WORD unit = first; unit != 0;) {
      if (unit >= 0xD800 && unit < 0xDC00) {
        out += '?';  // a pair stands for one character
        WORD second;
        if (!U16(second)) return false;
        if (second >= 0xDC00 && second < 0xE000) {
          if (!U16(unit)) return false;
          continue;
        }
        unit = second;
        continue;
      }
      int ansi = UnicodeToAnsi(unit);
      out += static_cast<char>(ansi < 0 ? '?' : ansi);
      if (!U16(unit)) return false;
    }
    return true;
  }
  bool Text(std::string& out) {
    WORD first;
    return U16(first) && Text(out, first);
  }

  // sz_Or_Ord: 0 for nothing, 0xFFFF and a number, or a text.
  bool TextOrOrd(TextOrOrdinal& out) {
    WORD first;
    if (!U16(first)) return false;
    out = TextOrOrdinal();
    if (first == kOrdinalMark) {
      out.isOrdinal = true;
      return U16(out.ordinal);
    }
    return Text(out.text, first);
  }

  bool Align4() {
    size_t aligned = (pos_ + 3) & ~static_cast<size_t>(3);
    if (aligned > size_) return false;
    pos_ = aligned;
    return true;
  }

  bool Skip(size_t n) {
    if (size_ - pos_ < n) return false;
    pos_ += n;
    return true;
  }

  const unsigned char* Here() const { return data_ + pos_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool ParseItem(Reader& r, bool extended, DialogItemTemplate& item) {
  if (!r.Align4()) return false;
  if (extended) {
    if (!r.U32(item.helpId) || !r.U32(item.exStyle) || !r.U32(item.style)) return false;
    if (!r.Box(item.x, item.y, item.cx, item.cy) || !r.U32(item.id)) return false;
  } else {
    WORD id;
    if (!r.U32(item.style) || !r.U32(item.exStyle)) return false;
    if (!r.Box(item.x, item.y, item.cx, item.cy) || !r.U16(id)) return false;
    item.id = id;
  }
  if (!r.TextOrOrd(item.windowClass) || !r.TextOrOrd(item.title)) return false;
  const unsigned char* sizeWord = r.Here();
  WORD count;
  if (!r.U16(count)) return false;
  if (extended) {
    // extraCount bytes follow.
    item.creationData = count ? r.Here() : nullptr;
    item.creationDataSize = count;
    return r.Skip(count);
  }
  // The old layout counts the size word itself, and the data handed on starts with it.
  if (count == 0) return true;
  if (count < 2) return false;
  item.creationData = sizeWord;
  item.creationDataSize = count;
  return r.Skip(count - 2u);
}

}  // namespace

bool ParseDialogTemplate(const unsigned char* data, size_t size, DialogTemplate& out) {
  out = DialogTemplate();
  if (!data) return false;
  Reader r(data, size);
  WORD version, signature, count;
  if (!r.U16(version) || !r.U16(signature)) return false;
  out.extended = signature == kOrdinalMark;
  if (out.extended) {
    if (version != 1) return false;
    if (!r.U32(out.helpId) || !r.U32(out.exStyle) || !r.U32(out.style)) return false;
  } else {
    out.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    if (!r.U32(out.exStyle)) return false;
  }
  if (!r.U16(count) || !r.Box(out.x, out.y, out.cx, out.cy)) return false;
  if (!r.TextOrOrd(out.menu) || !r.TextOrOrd(out.windowClass) || !r.Text(out.caption)) return false;
  out.hasFont = (out.style & DS_SETFONT) != 0;
  if (out.hasFont) {
    if (!r.U16(out.pointSize)) return false;
    if (out.extended) {
      BYTE italic;
      if (!r.U16(out.weight) || !r.U8(italic) || !r.U8(out.charset)) return false;
      out.italic = italic != 0;
    }
    if (!r.Text(out.typeface)) return false;
  }
  // Each item takes at least 18 bytes, so a count beyond the data fails before it allocates.
  out.items.reserve(std::min<size_t>(count, size / 18));
  for (WORD i = 0; i < count; ++i) {
    DialogItemTemplate item;
    if (!ParseItem(r, out.extended, item)) return false;
    out.items.push_back(item);
  }
  return true;
}

}  // namespace win32p

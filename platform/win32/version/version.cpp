// Version information of files: the VS_VERSIONINFO resource read from a module file that need not
// be loaded, and VerQueryValueA over it. As on Windows, GetFileVersionInfoSizeA asks for room for
// the block twice over: the second half keeps ANSI copies of the UTF-16 texts that
// VerQueryValueA hands out.
#include <cstring>
#include <string>
#include <vector>

#include "codepages.h"
#include "elfimage.h"
#include "lasterror.h"
#include "restable.h"
#include "win32personality.h"
#include "win32restable.h"
#include "winerror.h"
#include "winver.h"

using namespace win32p;

namespace {

// Marks a buffer with room for the ANSI copies, and one without (cut short by its caller).
const char kWithAnsi[4] = {'F', 'E', '2', 'X'};
// Written where VerQueryValueA looks for the marker, so its comparison reads bytes known to differ
// from kWithAnsi instead of whatever the caller's buffer held.
const char kWithoutAnsi[4] = {'F', 'E', '2', 'N'};

// Puts the little-endian value together from single bytes, so `p` needs no alignment.
uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
void Put16(unsigned char* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// One node of the version tree. Offsets count from the start of the block, not from the parent, so
// padding can be computed on them directly.
struct Node {
  size_t offset = 0, end = 0;
  // As stored in the block: valueLength counts UTF-16 units when type is 1 and bytes otherwise.
  // valueBytes holds the same length always in bytes.
  uint32_t valueLength = 0, type = 0;
  size_t keyOffset = 0, keyLength = 0;  // in UTF-16 units
  size_t valueOffset = 0, valueBytes = 0;
  size_t children = 0;
};

// Reads the node at `offset`, which must end by `limit`.
bool ReadNode(const unsigned char* block, size_t offset, size_t limit, Node& n) {
  if (offset + 6 > limit) return false;
  size_t length = U16(block + offset);
  // A length under 6 could not cover the node's own header. Refusing it also guarantees that a
  // walk over siblings moves forward. The subtraction cannot wrap, because offset + 6 was checked
  // against the limit first.
  if (length < 6 || length > limit - offset) return false;
  n.offset = offset;
  n.end = offset + length;
  n.valueLength = U16(block + offset + 2);
  n.type = U16(block + offset + 4);
  n.keyOffset = offset + 6;
  size_t k = n.keyOffset;
  while (k + 2 <= n.end && U16(block + k) != 0) k += 2;
  // The key's terminator must lie inside the node; a key that runs to the end is refused.
  if (k + 2 > n.end) return false;
  n.keyLength = (k - n.keyOffset) / 2;
  // The value starts at the next multiple of 4 after the terminator. For the root, 15 letters from
  // offset 6 end at 36, the terminator at 38, and the value begins at 40.
  n.valueOffset = Align4(k + 2);
  n.valueBytes = n.type == 1 ? n.valueLength * 2u : n.valueLength;
  if (n.valueOffset > n.end || n.valueBytes > n.end - n.valueOffset) {
    // A node without a value may end right after its key, before the padding. It stays valid, with
    // an empty value placed at its end; a value that does not fit is an error.
    if (n.valueLength != 0) return false;
    n.valueOffset = n.end;
  }
  n.children = Align4(n.valueOffset + n.valueBytes);
  return true;
}

// Compares unit by unit, ignoring letter case. Each ANSI byte becomes one UTF-16 unit, which is
// why the lengths can be compared first.
bool KeyIs(const unsigned char* block, const Node& n, const std::string& ansi) {
  if (n.keyLength != ansi.size()) return false;
  for (size_t i = 0; i < n.keyLength; ++i) {
    char16_t have = static_cast<char16_t>(U16(block + n.keyOffset + 2 * i));
    char16_t want = AnsiToUnicode(static_cast<unsigned char>(ansi[i]));
    if (Win32ResUpper(have) != Win32ResUpper(want)) return false;
  }
  return true;
}

// The bytes of the file's version resource (VS_VERSION_INFO of RT_VERSION), or the error.
DWORD ReadVersionResource(LPCSTR fileName, std::vector<unsigned char>& out) {
  if (!fileName) return ERROR_INVALID_PARAMETER;
  std::string path;
  DWORD error = ERROR_SUCCESS;
  if (!ToUnixPath(fileName, path, &error)) return error == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : error;
  switch (ClassifyElfFile(path)) {
    case ElfFileKind::Missing:
      return ERROR_FILE_NOT_FOUND;
    case ElfFileKind::NotElf:
      return ERROR_RESOURCE_DATA_NOT_FOUND;
    case ElfFileKind::Elf:
      break;
  }
  std::vector<unsigned char> section;
  if (!ReadElfSection(path, WIN32RES_SECTION, section)) return ERROR_RESOURCE_DATA_NOT_FOUND;
  ResourceKey type, name;
  type.number = 16;  // RT_VERSION
  name.number = VS_VERSION_INFO;
  ResourceEntry entry;
  error = FindResourceEntry(section.data(), section.size(), type, name, 0, entry);
  // A missing name is reported as a missing type, so callers see one error for a module that has
  // resources but no version.
  if (error != ERROR_SUCCESS) return error == ERROR_RESOURCE_NAME_NOT_FOUND ? ERROR_RESOURCE_TYPE_NOT_FOUND : error;
  Node root;
  if (!ReadNode(entry.data, 0, entry.size, root) || !KeyIs(entry.data, root, "VS_VERSION_INFO")) {
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
  }
  // Copies just the root's wLength and drops anything after it. The size of `out` therefore equals
  // the length in its first two bytes, which VerQueryValueA uses to find the marker.
  out.assign(entry.data, entry.data + root.end);
  return ERROR_SUCCESS;
}

}  // namespace

WIN32API DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  // Cleared before anything can fail, so the caller sees 0 on errors as well.
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<unsigned char> block;
  DWORD error = ReadVersionResource(lptstrFilename, block);
  if (error != ERROR_SUCCESS) return Fail(error, DWORD(0));
  return static_cast<DWORD>(block.size() * 2 + sizeof kWithAnsi);
}

WIN32API BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
  if (!lpData || !lptstrFilename) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwLen == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::vector<unsigned char> block;
  DWORD error = ReadVersionResource(lptstrFilename, block);
  if (error != ERROR_SUCCESS) return Fail(error, FALSE);
  unsigned char* out = static_cast<unsigned char*>(lpData);
  size_t length = block.size();
  // Only the marker is written here. The ANSI area behind it stays as the caller left it until a
  // query converts a text.
  if (dwLen >= 2 * length + sizeof kWithAnsi) {
    std::memcpy(out, block.data(), length);
    std::memcpy(out + length, kWithAnsi, sizeof kWithAnsi);
  } else if (dwLen >= length + sizeof kWithoutAnsi) {
    std::memcpy(out, block.data(), length);
    std::memcpy(out + length, kWithoutAnsi, sizeof kWithoutAnsi);
  } else {
    // Cut short: the root's length shrinks to what fits, so no query reads past the buffer.
    std::memcpy(out, block.data(), dwLen);
    // Leaves 4 bytes for the marker and rounds down to a multiple of 4: 24 keeps 20. Below 10
    // bytes the root length becomes 0, which ReadNode refuses.
    size_t kept = dwLen >= 10 ? ((dwLen - 4) & ~static_cast<size_t>(3)) : 0;
    if (kept) std::memcpy(out + kept, kWithoutAnsi, sizeof kWithoutAnsi);
    if (dwLen >= 2) Put16(out, static_cast<uint32_t>(kept));
  }
  return TRUE;
}

WIN32API BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const unsigned char* block = static_cast<const unsigned char*>(pBlock);
  // The buffer's real size is not passed in, so the root's length is the only bound for the walk.
  // That is why GetFileVersionInfoA lowers it for short buffers.
  size_t total = U16(block);
  Node node;
  if (!ReadNode(block, 0, total, node)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
  bool isRoot = true;
  std::string path = lpSubBlock;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    // Empty pieces are skipped, so "\\" and "" both mean the root and a leading backslash is
    // optional.
    if (part.empty()) continue;
    bool found = false;
    for (size_t c = node.children; c + 6 <= node.end;) {
      Node child;
      // A broken child ends the search, since the position of the next one is worked out from its
      // end.
      if (!ReadNode(block, c, node.end, child)) break;
      if (KeyIs(block, child, part)) {
        node = child;
        found = true;
        break;
      }
      c = Align4(child.end);
    }
    if (!found) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
    isRoot = false;
  }
  // The root's value, binary values and empty texts are handed out in place, with the length as
  // stored.
  if (isRoot || node.type != 1 || node.valueLength == 0) {
    *lplpBuffer = const_cast<unsigned char*>(block + node.valueOffset);
    if (puLen) *puLen = node.valueLength;
    return TRUE;
  }
  // A text: hand out its ANSI copy from the second half of the buffer.
  if (std::memcmp(block + total, kWithAnsi, sizeof kWithAnsi) != 0) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  // Each copy sits at its text's own offset in the second half, so texts do not overwrite each
  // other. At most valueLength characters and a terminator go into room for twice valueLength
  // bytes: "Fixture A" with its terminator has 20 and uses 10.
  char* ansi = reinterpret_cast<char*>(const_cast<unsigned char*>(block)) + total + sizeof kWithAnsi + node.valueOffset;
  size_t written = 0;
  for (size_t i = 0; i < node.valueLength; ++i) {
    char16_t c = static_cast<char16_t>(U16(block + node.valueOffset + 2 * i));
    if (c == 0) break;
    if (c >= 0xDC00 && c < 0xE000) continue;  // second half of a pair: one '?' for the pair
    int b = (c >= 0xD800 && c < 0xDC00) ? -1 : UnicodeToAnsi(c);
    ansi[written++] = static_cast<char>(b < 0 ? '?' : b);
  }
  ansi[written] = '\0';
  *lplpBuffer = ansi;
  if (puLen) *puLen = static_cast<UINT>(written + 1);
  return TRUE;
}

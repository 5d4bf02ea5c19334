// Cursors and icons: the shared system cursors, the current cursor and its display counter; the
// icons of modules' icon resources and the system icons.
//
// A system cursor's handle is the address of its entry in a fixed table, so it is the same for
// every load in the process and a foreign handle is recognised. Cursor resources of modules are
// not read yet: loading one is refused with ERROR_RESOURCE_TYPE_NOT_FOUND. An icon is decoded
// from its DIB into 32-bit pixels; its handle is the address of that image.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lasterror.h"
#include "restable.h"
#include "uibackend.h"
#include "win32personality.h"
#include "windows.h"

namespace {

struct SystemCursor {
  WORD id;
};

// IDC_ARROW first: it shows until someone sets another cursor.
const SystemCursor kSystemCursors[] = {
    {32512}, {32513}, {32514}, {32515}, {32516}, {32640}, {32641}, {32642}, {32643},
    {32644}, {32645}, {32646}, {32648}, {32649}, {32650}, {32651}, {32671}, {32672},
};

HCURSOR HandleOf(const SystemCursor& cursor) {
  return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
}

bool IsSystemCursor(HCURSOR handle) {
  for (const SystemCursor& cursor : kSystemCursors) {
    if (HandleOf(cursor) == handle) return true;
  }
  return false;
}

std::atomic<HCURSOR> g_current{HandleOf(kSystemCursors[0])};
std::atomic<int> g_showCount{0};

}  // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!lpCursorName) return win32p::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HCURSOR(nullptr));
  if (hInstance) {
    // The module must have the cursor; even when it does, its images cannot be made yet.
    if (!FindResourceA(reinterpret_cast<HMODULE>(hInstance), lpCursorName, RT_GROUP_CURSOR)) {
      return nullptr;
    }
    return win32p::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HCURSOR(nullptr));
  }
  win32p::ResourceKey key;
  if (win32p::ResourceKeyFromAnsi(lpCursorName, key) && key.isNumber) {
    for (const SystemCursor& cursor : kSystemCursors) {
      if (cursor.id == key.number) return HandleOf(cursor);
    }
  }
  return win32p::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HCURSOR(nullptr));
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  if (hCursor && !IsSystemCursor(hCursor)) {
    return win32p::Fail(ERROR_INVALID_CURSOR_HANDLE, HCURSOR(nullptr));
  }
  HCURSOR previous = g_current.exchange(hCursor);
  if (previous != hCursor) win32p::CurrentUiBackend().CursorChanged(hCursor);
  return previous;
}

HCURSOR WINAPI GetCursor(void) { return g_current.load(); }

// Shared cursors stay; destroying one succeeds and changes nothing.
BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
  if (!IsSystemCursor(hCursor)) return win32p::Fail(ERROR_INVALID_CURSOR_HANDLE, FALSE);
  return TRUE;
}

int WINAPI ShowCursor(BOOL bShow) { return bShow ? ++g_showCount : --g_showCount; }

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return win32p::Fail(ERROR_NOACCESS, FALSE);
  *lpPoint = win32p::CurrentUiBackend().CursorPosition();
  return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
  win32p::CurrentUiBackend().MoveCursor(POINT{X, Y});
  return TRUE;
}

// --- Icons ------------------------------------------------------------------------------------

namespace {

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // rows from the top
  bool shared = false;
};

struct IconTable {
  std::mutex mutex;
  std::set<Icon*> live;
  std::map<std::string, Icon*> shared;  // module, name and size of each shared load
};

IconTable& Icons() {
  static IconTable* table = new IconTable;  // lives as long as the process: handles may outlive statics
  return *table;
}

uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const unsigned char* p) { return U16(p) | (U16(p + 2) << 16); }

// An icon image as a resource holds it: a DIB with twice the height (colour rows, then the
// transparency mask), bottom-up.
bool DecodeDib(const unsigned char* bytes, size_t size, Icon& icon) {
  if (size < 40 || U32(bytes) < 40) return false;
  const uint32_t headerSize = U32(bytes);
  const int width = static_cast<int32_t>(U32(bytes + 4));
  const int height = static_cast<int32_t>(U32(bytes + 8)) / 2;
  const int bits = static_cast<int>(U16(bytes + 14));
  const uint32_t compression = U32(bytes + 16);
  uint32_t colours = U32(bytes + 32);
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  if (bits > 8) colours = 0;
  const size_t palette = headerSize;
  const size_t pixels = palette + static_cast<size_t>(colours) * 4;
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t mask = pixels + stride * height;
  if (mask + maskStride * height > size) return false;
  icon.width = width;
  icon.height = height;
  icon.argb.assign(static_cast<size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bytes + pixels + stride * (height - 1 - y);
    const unsigned char* maskRow = bytes + mask + maskStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t value = 0;
      if (bits == 32) {
        const unsigned char* p = row + x * 4;
        value = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        anyAlpha |= p[3] != 0;
      } else if (bits == 24) {
        const unsigned char* p = row + x * 3;
        value = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      } else {
        const int perByte = 8 / bits;
        const int index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
        if (static_cast<uint32_t>(index) >= colours) return false;
        const unsigned char* p = bytes + palette + index * 4;
        value = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      if (transparent && (bits != 32 || !anyAlpha)) value &= 0x00FFFFFFu;
      icon.argb[static_cast<size_t>(y) * width + x] = value;
    }
  }
  // A 32-bit image without alpha takes its transparency from the mask.
  if (bits == 32 && !anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const unsigned char* maskRow = bytes + mask + maskStride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        uint32_t& v = icon.argb[static_cast<size_t>(y) * width + x];
        v = ((maskRow[x / 8] >> (7 - x % 8)) & 1) ? (v & 0x00FFFFFFu) : (v | 0xFF000000u);
      }
    }
  }
  return true;
}

// The image scaled to the size asked for (nearest pixel), as Windows stretches an icon.
void Scale(Icon& icon, int width, int height) {
  if (width == icon.width && height == icon.height) return;
  std::vector<uint32_t> scaled(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      scaled[static_cast<size_t>(y) * width + x] =
          icon.argb[static_cast<size_t>(y * icon.height / height) * icon.width + x * icon.width / width];
    }
  }
  icon.argb.swap(scaled);
  icon.width = width;
  icon.height = height;
}

HICON Register(std::unique_ptr<Icon> icon) {
  Icon* raw = icon.release();
  std::lock_guard<std::mutex> hold(Icons().mutex);
  Icons().live.insert(raw);
  return reinterpret_cast<HICON>(raw);
}

// A module's icon: the group's image nearest `size` (0: the first image's size).
std::unique_ptr<Icon> ModuleIcon(HMODULE module, LPCSTR name, int cx, int cy) {
  HRSRC groupInfo = FindResourceA(module, name, RT_GROUP_ICON);
  if (!groupInfo) return nullptr;
  const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(module, groupInfo)));
  const DWORD groupSize = SizeofResource(module, groupInfo);
  const uint32_t count = group && groupSize >= 6 ? U16(group + 4) : 0;
  if (count == 0 || groupSize < 6 + 14 * count) return win32p::Fail(ERROR_INVALID_DATA, nullptr);
  int best = -1, bestDistance = 0, bestBits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = group + 6 + 14 * i;
    const int width = entry[0] ? entry[0] : 256;
    const int bits = static_cast<int>(U16(entry + 6));
    const int distance = cx > 0 ? std::abs(width - cx) : (best < 0 ? 0 : 1);
    if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = static_cast<int>(i);
      bestDistance = distance;
      bestBits = bits;
    }
  }
  const unsigned char* entry = group + 6 + 14 * best;
  HRSRC imageInfo = FindResourceA(module, MAKEINTRESOURCEA(U16(entry + 12)), RT_ICON);
  if (!imageInfo) return win32p::Fail(ERROR_INVALID_DATA, nullptr);  // the group names a missing image
  const auto* image = static_cast<const unsigned char*>(LockResource(LoadResource(module, imageInfo)));
  auto icon = std::make_unique<Icon>();
  if (!image || !DecodeDib(image, SizeofResource(module, imageInfo), *icon)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (cx > 0 && cy > 0) Scale(*icon, cx, cy);
  return icon;
}

// The system icons: a plain square in the colour of their kind.
std::unique_ptr<Icon> SystemIcon(LPCSTR name, int cx, int cy) {
  win32p::ResourceKey key;
  if (!win32p::ResourceKeyFromAnsi(name, key) || !key.isNumber || key.number < 32512 || key.number > 32517)
    return win32p::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  static const uint32_t kColours[] = {0xFF3C6EB4u, 0xFFC83228u, 0xFF3C6EB4u, 0xFFE6B41Eu, 0xFF3C6EB4u, 0xFF3C6EB4u};
  auto icon = std::make_unique<Icon>();
  icon->width = cx;
  icon->height = cy;
  icon->argb.assign(static_cast<size_t>(cx) * cy, kColours[key.number - 32512]);
  return icon;
}

// A shared image is found again by its module and name alone, whatever size is asked for, as
// Windows' cache of shared images finds it. The module counts by its file, so that a module loaded
// later at the address of a freed one never gets the freed one's icons.
std::string SharedKey(HINSTANCE module, LPCSTR name) {
  char file[MAX_PATH] = "";
  if (module && !GetModuleFileNameA(reinterpret_cast<HMODULE>(module), file, sizeof file)) {
    std::snprintf(file, sizeof file, "?%p", static_cast<void*>(module));  // no module: found never
  }
  win32p::ResourceKey key;
  std::string text = win32p::ResourceKeyFromAnsi(name, key)
                         ? (key.isNumber ? "#" + std::to_string(key.number) : win32p::WideToUtf8(key.text.c_str()))
                         : std::string();
  return std::string(file) + "|" + text;
}

}  // namespace

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (!name) return win32p::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HANDLE(nullptr));
  if (type == IMAGE_CURSOR && !hInst) return LoadCursorA(nullptr, name);
  if (type != IMAGE_ICON || (fuLoad & LR_LOADFROMFILE)) {
    return win32p::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HANDLE(nullptr));
  }
  if ((cx == 0 || cy == 0) && ((fuLoad & LR_DEFAULTSIZE) || !hInst)) {
    if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
  }
  const bool shared = (fuLoad & LR_SHARED) != 0 || !hInst;
  const std::string key = SharedKey(hInst, name);
  if (shared) {
    std::lock_guard<std::mutex> hold(Icons().mutex);
    auto found = Icons().shared.find(key);
    if (found != Icons().shared.end()) return reinterpret_cast<HANDLE>(found->second);
  }
  std::unique_ptr<Icon> icon = hInst ? ModuleIcon(reinterpret_cast<HMODULE>(hInst), name, cx, cy)
                                     : SystemIcon(name, cx, cy);
  if (!icon) return nullptr;  // the error is set
  icon->shared = shared;
  HICON handle = Register(std::move(icon));
  if (shared) {
    std::lock_guard<std::mutex> hold(Icons().mutex);
    Icons().shared.emplace(key, reinterpret_cast<Icon*>(handle));
  }
  return reinterpret_cast<HANDLE>(handle);
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  return reinterpret_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), LR_SHARED));
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
  std::lock_guard<std::mutex> hold(Icons().mutex);
  auto* icon = reinterpret_cast<Icon*>(hIcon);
  if (!Icons().live.count(icon)) return win32p::Fail(ERROR_INVALID_CURSOR_HANDLE, FALSE);
  if (icon->shared) return TRUE;
  Icons().live.erase(icon);
  delete icon;
  return TRUE;
}

namespace win32p {

HCURSOR CurrentCursor() { return g_current.load(); }

bool IconPixels(HICON handle, int& width, int& height, std::vector<unsigned int>& argb) {
  std::lock_guard<std::mutex> hold(Icons().mutex);
  auto* icon = reinterpret_cast<Icon*>(handle);
  if (!Icons().live.count(icon)) return false;
  width = icon->width;
  height = icon->height;
  argb.assign(icon->argb.begin(), icon->argb.end());
  return true;
}

}  // namespace win32p

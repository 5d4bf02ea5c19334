// Icons of a module's icon resources and the system icons, as LoadImageA and LoadIconA give them:
// the image chosen for the size asked, its pixels, sharing, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogfixture_res.h"
#include "win32personality.h"
#include "windows.h"

namespace {

// Checks icon loading against a fixture DLL that is loaded before each test and freed after it, so
// every handle is obtained and used inside one test body. Unshared loads are decoded to pixels and
// compared at chosen points, shared loads are compared by handle, and refused loads by the last
// error they leave. The last test passes shared handles through a window's icon messages and
// follows which one comes back.
class IconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(win32p::ToWindowsPath(std::string(DIALOGFIXTURE_DIR) + "/DialogFixture.dll").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, and then there is no module to
    // free.
    if (module_) FreeLibrary(module_);
  }
  HINSTANCE Fixture() const { return reinterpret_cast<HINSTANCE>(module_); }
  HMODULE module_ = nullptr;
};

struct Pixel {
  int x, y;
  // Alpha is the top byte, then red, green and blue. The small image at 3, 5 has red 3 * 16 = 0x30
  // and green 5 * 16 = 0x50, which gives 0xFF305080.
  unsigned int argb;
};

struct LoadCase {
  const char* what;
  // Either text or a resource number packed into the pointer by MAKEINTRESOURCEA. A packed number
  // must not be read as a string, so failure messages print what instead.
  LPCSTR name;
  int cx, cy;
  UINT flags;
  int width, height;  // of the icon given
  // Positions in the icon returned, after any stretching, not in the stored image.
  std::vector<Pixel> pixels;
};

// fixture.ico: 16 x 16 of 32 bits (x, y is 0xFF, 16x, 16y, 0x80; 0, 0 transparent) and
// 32 x 32 of 4 bits (left half red, right half blue, the top row masked out).
const std::vector<Pixel> kSmall = {{0, 0, 0x00000080u}, {3, 5, 0xFF305080u}, {15, 15, 0xFFF0F080u}};
// Masked pixels keep their colour and lose only their alpha: the top row still reads red at x 0
// and blue at x 31.
const std::vector<Pixel> kLarge = {{0, 0, 0x00FF0000u}, {31, 0, 0x000000FFu}, {1, 1, 0xFFFF0000u}, {20, 1, 0xFF0000FFu}};

TEST_F(IconTest, TheImageNearestTheSizeAskedForIsDecoded) {
  // In the 64 x 64 case each position halves to its source: 1, 1 comes from 0, 0 in the masked
  // row, 2, 2 from the red 1, 1, and 40, 2 from the blue 20, 1.
  const LoadCase cases[] = {
      {"the small image", MAKEINTRESOURCEA(IDI_FIXTURE), 16, 16, 0, 16, 16, kSmall},
      {"the large image", MAKEINTRESOURCEA(IDI_FIXTURE), 32, 32, 0, 32, 32, kLarge},
      {"the system's size with LR_DEFAULTSIZE", MAKEINTRESOURCEA(IDI_FIXTURE), 0, 0, LR_DEFAULTSIZE, 32, 32, kLarge},
      {"a named icon", "FixtureNamedIcon", 16, 16, 0, 16, 16, kSmall},
      {"the name in any letter case", "fixturenamedicon", 32, 32, 0, 32, 32, kLarge},
      {"the number as a text", "#301", 16, 16, 0, 16, 16, kSmall},
      // Stretched from the nearest image: every pixel of the large one becomes two by two.
      {"a size between none", MAKEINTRESOURCEA(IDI_FIXTURE), 64, 64, 0, 64, 64,
       {{1, 1, 0x00FF0000u}, {2, 2, 0xFFFF0000u}, {40, 2, 0xFF0000FFu}}},
  };
  for (const LoadCase& c : cases) {
    HICON icon = static_cast<HICON>(LoadImageA(Fixture(), c.name, IMAGE_ICON, c.cx, c.cy, c.flags));
    ASSERT_NE(icon, nullptr) << c.what << ": " << GetLastError();
    int width = 0, height = 0;
    std::vector<unsigned int> argb;
    // Fatal on failure, because the loop below indexes argb by the width reported here.
    ASSERT_TRUE(win32p::IconPixels(icon, width, height, argb)) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
    for (const Pixel& p : c.pixels) {
      // Rows follow one another from the top: in a 16 wide image, 3, 5 is element 5 * 16 + 3 = 83.
      EXPECT_EQ(argb[static_cast<size_t>(p.y) * width + p.x], p.argb) << c.what << " at " << p.x << ", " << p.y;
    }
    // Not shared: every load is an icon of its own, destroyed once.
    HICON again = static_cast<HICON>(LoadImageA(Fixture(), c.name, IMAGE_ICON, c.cx, c.cy, c.flags));
    // The first icon is still alive here, so a differing handle proves a separate icon.
    EXPECT_NE(again, icon) << c.what;
    EXPECT_TRUE(DestroyIcon(again));
    EXPECT_TRUE(DestroyIcon(icon));
    // Nothing is loaded between the two calls, so the old handle value cannot have been given to a
    // new icon.
    EXPECT_FALSE(DestroyIcon(icon)) << c.what << ": destroyed already";
    EXPECT_FALSE(win32p::IconPixels(icon, width, height, argb)) << c.what;
  }
}

TEST_F(IconTest, SharedIconsAreFoundAgainByNameWhateverTheSize) {
  HICON icon = LoadIconA(Fixture(), MAKEINTRESOURCEA(IDI_FIXTURE));
  ASSERT_NE(icon, nullptr) << GetLastError();
  int width = 0, height = 0;
  std::vector<unsigned int> argb;
  ASSERT_TRUE(win32p::IconPixels(icon, width, height, argb));
  EXPECT_EQ(width, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(height, GetSystemMetrics(SM_CYICON));
  EXPECT_EQ(LoadIconA(Fixture(), MAKEINTRESOURCEA(IDI_FIXTURE)), icon);
  // This depends on the LoadIconA call above having already cached the image at the system size.
  EXPECT_EQ(LoadImageA(Fixture(), MAKEINTRESOURCEA(IDI_FIXTURE), IMAGE_ICON, 16, 16, LR_SHARED), icon)
      << "the first shared image of that name, whatever size is asked";
  // Destroying a shared icon reports success but leaves it usable, unlike the unshared icons of
  // the previous test.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(win32p::IconPixels(icon, width, height, argb)) << "a shared icon stays";
  // Both names hold the same pictures, so this shows that sharing goes by name and not by content.
  EXPECT_EQ(LoadIconA(Fixture(), "FixtureNamedIcon") == icon, false) << "another name is another icon";

  // The system icons need no module and are shared too.
  HICON application = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), application);
  EXPECT_NE(LoadIconA(nullptr, IDI_ERROR), application);
}

TEST_F(IconTest, WhatIsNoIconIsRefused) {
  // A second module separates two errors: a module with icons but not this one reports the name, a
  // module with none reports the type.
  HMODULE plain = LoadLibraryA(win32p::ToWindowsPath(std::string(WIN32_FIXTURE_DIR) + "/fixture_a.dll").c_str());
  ASSERT_NE(plain, nullptr) << GetLastError();
  const struct {
    const char* what;
    HINSTANCE module;
    LPCSTR name;
    UINT type;
    DWORD error;
  } cases[] = {
      {"an icon the module lacks", Fixture(), MAKEINTRESOURCEA(999), IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a name the module lacks", Fixture(), "NoSuchIcon", IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a module without icons", reinterpret_cast<HINSTANCE>(plain), MAKEINTRESOURCEA(IDI_FIXTURE), IMAGE_ICON,
       ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"a dialog is no icon", Fixture(), MAKEINTRESOURCEA(IDD_HOSTED), IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no name", Fixture(), nullptr, IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a system icon that does not exist", nullptr, MAKEINTRESOURCEA(1), IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"bitmaps are not read", Fixture(), MAKEINTRESOURCEA(IDI_FIXTURE), IMAGE_BITMAP, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that a code left by the row before cannot pass for this one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadImageA(c.module, c.name, c.type, 32, 32, 0), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  FreeLibrary(plain);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(uintptr_t{0xBAD0})));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
}

// The icons a window carries: WM_SETICON gives the previous one, WM_GETICON the one of that size.
TEST_F(IconTest, WindowsCarryABigAndASmallIcon) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "IconTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "IconTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Two names give two distinct shared handles, so the answers below can tell big from small.
  // Being shared, neither is destroyed here.
  HICON big = LoadIconA(Fixture(), MAKEINTRESOURCEA(IDI_FIXTURE));
  HICON small = LoadIconA(Fixture(), "FixtureNamedIcon");
  // WM_SETICON answers with the icon it replaces and WM_GETICON with the current one, so one
  // helper serves both; reads pass a null icon.
  auto send = [window](UINT msg, WPARAM kind, HICON icon) {
    return reinterpret_cast<HICON>(SendMessageA(window, msg, kind, reinterpret_cast<LPARAM>(icon)));
  };
  // The rows run in order on one window and each builds on the state left before it. Setting a
  // null icon, as in the last but one, clears that slot.
  const struct {
    const char* what;
    UINT msg;
    WPARAM kind;
    HICON icon;
    HICON answer;
  } steps[] = {
      {"no small icon yet", WM_GETICON, ICON_SMALL, nullptr, nullptr},
      {"setting the big icon gives the previous: none", WM_SETICON, ICON_BIG, big, nullptr},
      {"the big icon", WM_GETICON, ICON_BIG, nullptr, big},
      {"the program set no small icon", WM_GETICON, ICON_SMALL, nullptr, nullptr},
      {"the caption's small icon is made from the big one", WM_GETICON, ICON_SMALL2, nullptr, big},
      {"setting the small icon", WM_SETICON, ICON_SMALL, small, nullptr},
      {"the small icon", WM_GETICON, ICON_SMALL, nullptr, small},
      {"the caption shows the small icon", WM_GETICON, ICON_SMALL2, nullptr, small},
      {"replacing the big icon gives the old one", WM_SETICON, ICON_BIG, nullptr, big},
      {"the big icon is gone", WM_GETICON, ICON_BIG, nullptr, nullptr},
  };
  for (const auto& s : steps) EXPECT_EQ(send(s.msg, s.kind, s.icon), s.answer) << s.what;
  // The window has to go first, since a class that still has windows cannot be unregistered.
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("IconTestWindow", nullptr));
}

}  // namespace

// The clipboard: registered formats, one opener at a time, ownership of the data, errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "windows.h"

namespace {

// Drives the clipboard functions from two invisible popup windows, so that one can act as the
// owner of the data and the other as the one who takes over. The fixture makes the windows for
// each test and afterwards leaves the clipboard closed and empty, since its contents outlast a
// single test. Helpers build, read and probe global memory blocks; whether a block still exists
// shows who owned it and when it was freed. The window procedure counts WM_DESTROYCLIPBOARD, which
// tells when an owner was displaced.
constexpr const char* kClass = "VornClipboardTestWindow";

// Shared by both windows, so it tells how often an owner was notified but not which one.
int g_destroyClipboard = 0;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROYCLIPBOARD) ++g_destroyClipboard;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The block includes the terminator, so "hello" takes 6 bytes. It is unlocked again before it is
// handed out, and it belongs to the caller until SetClipboardData accepts it.
HGLOBAL Text(const char* text) {
  size_t size = std::strlen(text) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), text, size);
  GlobalUnlock(h);
  return h;
}

// Copies the text before unlocking, since the pointer holds only while the block is locked. A lock
// that gives null reads as "", so a missing format fails a comparison and does not crash the test.
std::string Read(HGLOBAL h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string text = p ? p : "";
  GlobalUnlock(h);
  return text;
}

// A freed block is no longer known to the global-memory table.
bool Freed(HGLOBAL h) {
  // A size of zero is not proof enough, so the last error is cleared first and must then name an
  // invalid handle.
  SetLastError(0);
  return GlobalSize(h) == 0 && GetLastError() == static_cast<DWORD>(ERROR_INVALID_HANDLE);
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    first_ = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    second_ = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
    g_destroyClipboard = 0;
  }
  void TearDown() override {
    // Leave the clipboard closed and empty for the next test.
    CloseClipboard();
    // EmptyClipboard needs an open clipboard, and no window is required for that. This comes
    // before the windows are destroyed, so an owner among them still exists when it is told.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    // The windows go before their class, because a class that still has windows cannot be
    // unregistered.
    DestroyWindow(first_);
    DestroyWindow(second_);
    UnregisterClassA(kClass, nullptr);
  }

  HWND first_ = nullptr;
  HWND second_ = nullptr;
};

TEST_F(ClipboardTest, RegisteredFormatsIgnoreLetterCase) {
  UINT a = RegisterClipboardFormatA("Vorn Vessel Data");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("Vorn Vessel Data"), a);
  EXPECT_EQ(RegisterClipboardFormatA("VORN vessel DATA"), a);
  // In Windows-1252, 0xC9 and 0xE9 are the capital and small e with acute accent.
  EXPECT_EQ(RegisterClipboardFormatA("vorn vessel data \xC9"), RegisterClipboardFormatA("VORN VESSEL DATA \xE9"))
      << "letters of the ANSI code page fold too";
  UINT b = RegisterClipboardFormatA("Vorn Other Data");
  EXPECT_NE(b, a);
  EXPECT_GE(b, 0xC000u);

  char name[64];
  // 16 is the length without the terminator, and the spelling is that of the first registration,
  // not of the later ones.
  EXPECT_EQ(GetClipboardFormatNameA(a, name, sizeof(name)), 16);
  EXPECT_STREQ(name, "Vorn Vessel Data");
  // A predefined format has no registered name.
  EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof(name)), 0);

  const struct {
    const char* name;
    DWORD error;
  } bad[] = {{nullptr, ERROR_INVALID_PARAMETER}, {"", ERROR_INVALID_NAME}};
  for (const auto& c : bad) {
    SetLastError(0);
    EXPECT_EQ(RegisterClipboardFormatA(c.name), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(RegisterClipboardFormatA(std::string(256, 'x').c_str()), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ClipboardTest, OnlyOneOpenerAtATime) {
  ASSERT_TRUE(OpenClipboard(first_));
  EXPECT_EQ(GetOpenClipboardWindow(), first_);
  EXPECT_TRUE(OpenClipboard(first_)) << "the opener may open again";
  // The same thread is refused as well when it names another window or none: the window decides,
  // not just the thread.
  for (HWND other : {second_, static_cast<HWND>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  // Starts as TRUE so that the check below depends on the call's result. The error is read inside
  // the thread because each thread has its own last error.
  BOOL fromOtherThread = TRUE;
  DWORD otherError = 0;
  std::thread([&] {
    fromOtherThread = OpenClipboard(nullptr);
    otherError = GetLastError();
  }).join();
  EXPECT_FALSE(fromOtherThread);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // One close ends both opens by first_; they are not counted.
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
  ASSERT_TRUE(OpenClipboard(second_));
  ASSERT_TRUE(CloseClipboard());

  SetLastError(0);
  EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(uintptr_t{0xBAD0})));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(ClipboardTest, CallsThatNeedAnOpenClipboardFail) {
  HGLOBAL mine = Text("mine");
  // The calls run while the table is being built, in the order listed, and each clears the last
  // error first.
  const struct {
    const char* name;
    bool failed;
  } calls[] = {
      {"CloseClipboard", (SetLastError(0), !CloseClipboard() &&
                                               GetLastError() == ERROR_CLIPBOARD_NOT_OPEN)},
      {"EmptyClipboard", (SetLastError(0), !EmptyClipboard() &&
                                               GetLastError() == ERROR_CLIPBOARD_NOT_OPEN)},
      {"SetClipboardData", (SetLastError(0), !SetClipboardData(CF_TEXT, mine) &&
                                                 GetLastError() == ERROR_CLIPBOARD_NOT_OPEN)},
      {"GetClipboardData", (SetLastError(0), !GetClipboardData(CF_TEXT) &&
                                                 GetLastError() == ERROR_CLIPBOARD_NOT_OPEN)},
  };
  for (const auto& c : calls) EXPECT_TRUE(c.failed) << c.name;
  EXPECT_EQ(Read(mine), "mine") << "refused data stays the caller's";
  // The refused block was not taken over, so the test has to free it.
  GlobalFree(mine);

  // Opened by another thread is not open for this one.
  std::thread([] { ASSERT_TRUE(OpenClipboard(nullptr)); }).join();
  SetLastError(0);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  std::thread([] { ASSERT_TRUE(CloseClipboard()); }).join();
}

TEST_F(ClipboardTest, TheClipboardOwnsTheDataItIsGiven) {
  UINT format = RegisterClipboardFormatA("Vorn Vessel Data");
  HGLOBAL text = Text("hello");
  HGLOBAL data = Text("vessel");
  ASSERT_TRUE(OpenClipboard(first_));
  ASSERT_TRUE(EmptyClipboard());
  // Getting the same handle back means no copy was made. From here on the test must not free the
  // block.
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
  EXPECT_EQ(SetClipboardData(format, data), data);
  EXPECT_EQ(GetClipboardData(CF_TEXT), text) << "the same block, still the clipboard's";
  ASSERT_TRUE(CloseClipboard());

  EXPECT_EQ(GetClipboardOwner(), first_);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(format));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(CountClipboardFormats(), 3) << "CF_TEXT, its CF_UNICODETEXT form, the registered one";

  // Opening does not change the owner: first_ stays the owner until second_ empties the clipboard
  // below.
  ASSERT_TRUE(OpenClipboard(second_));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "hello");
  EXPECT_EQ(Read(GetClipboardData(format)), "vessel");
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);

  // Data of the same format replaces the old, which the clipboard frees.
  HGLOBAL newer = Text("newer");
  EXPECT_EQ(SetClipboardData(CF_TEXT, newer), newer);
  EXPECT_TRUE(Freed(text));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "newer");
  EXPECT_FALSE(Freed(data));

  // Emptying frees everything and tells the previous owner.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_TRUE(Freed(newer));
  EXPECT_TRUE(Freed(data));
  // The count is 1 because the EmptyClipboard at the start found no owner to tell.
  EXPECT_EQ(g_destroyClipboard, 1);
  EXPECT_EQ(CountClipboardFormats(), 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), second_);
}

TEST_F(ClipboardTest, TextIsOfferedInBothTextFormats) {
  ASSERT_TRUE(OpenClipboard(first_));
  ASSERT_TRUE(EmptyClipboard());
  SetClipboardData(CF_TEXT, Text("Caf\xE9"));  // Windows-1252
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // The converted block is the clipboard's too, so the test unlocks it but does not free it.
  HGLOBAL wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"Caf\u00E9");
  GlobalUnlock(wide);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), wide) << "converted once";

  // New text replaces the converted form as well.
  SetClipboardData(CF_TEXT, Text("Neu"));
  // If the old conversion survived, readers of CF_UNICODETEXT would still get the earlier word
  // while CF_TEXT gave "Neu".
  EXPECT_TRUE(Freed(wide));
  wide = GetClipboardData(CF_UNICODETEXT);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"Neu");
  GlobalUnlock(wide);
  ASSERT_TRUE(CloseClipboard());
}

}  // namespace

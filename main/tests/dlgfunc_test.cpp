/*
 * Checks small helpers one group at a time: null marker values, field splitting, heap blocks,
 * clipboard blocks, module version texts and window centring. The groups are independent, but the
 * clipboard tests share one system-wide clipboard and empty it after each test. Those tests go
 * through the copy and paste helpers, or place raw blocks themselves to see what paste refuses.
 * The version test loads built modules from the folder named by VORN_BUILD_DIR, so these must
 * exist before it runs.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "Util/DlgFunc.h"

namespace {

// The floating values are compared as bits, so a change in the last digit shows. Copying with
// memcpy reads them without breaking the aliasing rules. NULLLONG is 2 to the 27th, not the lowest
// long, unlike NULLSHORT, which is the lowest short.
TEST(NullValues, HaveTheirBitPatterns) {
  uint32_t floatBits;
  memcpy(&floatBits, &NULLFLOAT, sizeof floatBits);
  uint64_t doubleBits;
  memcpy(&doubleBits, &NULLDOUBLE, sizeof doubleBits);
  EXPECT_EQ(0x80, NULLBYTE);
  EXPECT_EQ(-32768, NULLSHORT);
  EXPECT_EQ(134217728, NULLLONG);
  EXPECT_EQ(0xFF7FC99Eu, floatBits);
  EXPECT_EQ(0xC7DFF933C78CDFADull, doubleBits);
}

TEST(GetSubstring, SplitsFields) {
  // The result points just past the separator that ended the field: index 1 of "a,b,c" gives "b"
  // and points at "c". An empty field alone does not mean a missing one, as "a,,c" shows, but a
  // null result does. Text ending in a separator has no further field. An output size of 2 holds
  // one character and the terminator.
  const struct {
    const char* text;
    int index;
    int outSize;
    const char* field;
    const char* rest;  // what the result points at; null for a null result
  } cases[] = {
      {"a,b,c", 0, 16, "a", "b,c"},
      {"a,b,c", 1, 16, "b", "c"},
      {"a,b,c", 2, 16, "c", ""},  // the terminator, not null
      {"a,b,c", 3, 16, "", nullptr},
      {"a,,c", 1, 16, "", "c"},
      {"a,b,", 2, 16, "", nullptr},
      {"abc,d", 0, 2, "a", "d"},  // the rest of a field that does not fit is skipped
      {"", 0, 16, "", nullptr},
      {"abc", -1, 16, "", nullptr},
  };
  for (const auto& c : cases) {
    char out[16];
    // The filler keeps an untouched buffer from passing for an empty field.
    memset(out, '#', sizeof out);
    const char* result = gwgetsubstring(out, c.text, ',', c.index, c.outSize);
    EXPECT_STREQ(c.field, out) << c.text << " #" << c.index;
    if (c.rest == nullptr) {
      EXPECT_EQ(nullptr, result) << c.text << " #" << c.index;
    } else {
      ASSERT_NE(nullptr, result) << c.text << " #" << c.index;
      EXPECT_STREQ(c.rest, result) << c.text;
    }
  }
}

TEST(GetSubstring, RefusesMissingTextAndBuffers) {
  char out[4] = "xy";
  EXPECT_EQ(nullptr, gwgetsubstring(out, nullptr, ',', 0, 4));
  // The output is emptied even when there is no text, so a caller never reads the old "xy".
  EXPECT_STREQ("", out);
  EXPECT_EQ(nullptr, gwgetsubstring(out, "a", ',', 0, 0));
  EXPECT_EQ(nullptr, gwgetsubstring(nullptr, "a", ',', 0, 4));
}

TEST(HeapBlocks, ReallocOfNullAllocatesAndFreeOfNullDoesNothing) {
  void* block = gwGrealloc(nullptr, 16, 0);
  ASSERT_NE(nullptr, block);
  memset(block, 1, 16);
  block = gwGrealloc(block, 4096, 0);
  ASSERT_NE(nullptr, block);
  // Byte 15 is the last of the first 16, so it shows that the old contents survive the growth to
  // 4096 bytes.
  EXPECT_EQ(1, static_cast<unsigned char*>(block)[15]);
  EXPECT_EQ(0, gwGfree(block));
  EXPECT_EQ(0, gwGfree(nullptr));
}

TEST(HeapBlocks, GlobalBlockIsLockedAndZeroed) {
  HGLOBAL handle = nullptr;
  unsigned char* p = static_cast<unsigned char*>(gwGmallocH(64, &handle));
  ASSERT_NE(nullptr, p);
  ASSERT_NE(nullptr, handle);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(0, p[i]);
  EXPECT_EQ(64u, GlobalSize(handle));
  // The block comes back locked, so the caller unlocks it before freeing. GlobalFree returns null
  // on success.
  GlobalUnlock(handle);
  EXPECT_EQ(nullptr, GlobalFree(handle));
  // Without a place for the handle the caller could never free the block, so the call is refused.
  EXPECT_EQ(nullptr, gwGmallocH(8, nullptr));
}

class PrivateClipboard : public ::testing::Test {
 protected:
  // Clipboard contents outlast a test, so they are emptied here to keep one test's block from
  // being pasted by the next.
  void TearDown() override {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
  static constexpr const char* kFormat = "Vornhale.TestBlock";
};

TEST_F(PrivateClipboard, CopyThenPasteGivesTextAndData) {
  // The zero byte inside the data shows that its length is carried as a count and not found by a
  // terminator.
  const unsigned char data[5] = {0, 1, 2, 0xFE, 0xFF};
  ASSERT_EQ(0, gwclip_copy(nullptr, kFormat, "pipe 12", data, sizeof data, 1));
  EXPECT_EQ(1, gwclip_has_data(kFormat));
  EXPECT_EQ(0, gwclip_has_data("Vornhale.Other"));
  char text[32];
  int size = -1;
  void* copy = gwclip_paste(nullptr, kFormat, text, sizeof text, &size);
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("pipe 12", text);
  EXPECT_EQ(5, size);
  EXPECT_EQ(0, memcmp(copy, data, sizeof data));
  // The pasted data is a copy that belongs to the caller, who frees it with gwGfree.
  gwGfree(copy);

  // A text buffer smaller than the stored text gets the text cut and terminated.
  char small[5];
  copy = gwclip_paste(nullptr, kFormat, small, sizeof small, &size);
  EXPECT_STREQ("pipe", small);
  gwGfree(copy);
}

TEST_F(PrivateClipboard, EmptyTextAndDataMakeASixByteBlock) {
  ASSERT_EQ(0, gwclip_copy(nullptr, kFormat, "", nullptr, 0, 1));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL block = GetClipboardData(RegisterClipboardFormatA(kFormat));
  // A block is a 2-byte text length, the text, a 4-byte data size and the data, with no terminator
  // stored: 2 + 0 + 4 + 0 = 6. The handle stays the clipboard's and is not freed here.
  EXPECT_EQ(6u, GlobalSize(block));
  CloseClipboard();
  char text[8] = "junk";
  int size = -1;
  // Null here means no data, not a failure, since the text and size are still filled in.
  EXPECT_EQ(nullptr, gwclip_paste(nullptr, kFormat, text, sizeof text, &size));
  EXPECT_STREQ("", text);
  EXPECT_EQ(0, size);
}

// Another program may put any block under the same name; lengths that leave it are refused.
TEST_F(PrivateClipboard, PasteRefusesBlocksWhoseLengthsDoNotFit) {
  // Lengths are passed to std::string because the bytes contain zeros. The literals are split
  // since "\x00ab" would be read as one long hex escape. In the second row 16 text bytes are
  // claimed in an 8-byte block. In the last, 6 + 0xFFFFFFFF wraps to 5 in 32 bits, so a plain sum
  // would seem to fit.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"shorter than the header", std::string("\x01\x00\x00", 3)},
      {"text runs past the end", std::string("\x10\x00" "ab" "\x00\x00\x00\x00", 8)},
      {"data runs past the end", std::string("\x02\x00" "ab" "\x09\x00\x00\x00" "xyz", 11)},
      {"huge data size", std::string("\x00\x00" "\xFF\xFF\xFF\xFF", 6)},
  };
  const UINT format = RegisterClipboardFormatA(kFormat);
  for (const auto& c : cases) {
    // SetClipboardData needs a movable block, unlocked first. Once it succeeds the system owns the
    // memory, so nothing frees it here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, c.bytes.size());
    memcpy(GlobalLock(memory), c.bytes.data(), c.bytes.size());
    GlobalUnlock(memory);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(nullptr, SetClipboardData(format, memory));
    CloseClipboard();
    // The junk text and the size of -1 prove that a refusal still resets both outputs.
    char text[8] = "junk";
    int size = -1;
    EXPECT_EQ(nullptr, gwclip_paste(nullptr, kFormat, text, sizeof text, &size)) << c.what;
    EXPECT_STREQ("", text) << c.what;
    EXPECT_EQ(0, size) << c.what;
  }
}

TEST_F(PrivateClipboard, CopyFailsWhenTheClipboardIsHeldElsewhere) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "VornClipboardHolder";
  RegisterClassA(&windowClass);
  HWND other = CreateWindowExA(0, "VornClipboardHolder", "holder", 0, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, other);
  // While one window has the clipboard open, opening it for another fails, which gives the -3. It
  // is closed again before the argument checks below.
  ASSERT_TRUE(OpenClipboard(other));
  EXPECT_EQ(-3, gwclip_copy(nullptr, kFormat, "t", nullptr, 0, 1));
  CloseClipboard();
  DestroyWindow(other);
  EXPECT_EQ(-1, gwclip_copy(nullptr, "", "t", nullptr, 0, 1));
  EXPECT_EQ(-2, gwclip_copy(nullptr, kFormat, nullptr, nullptr, 0, 1));
}

}  // namespace

namespace {

std::string BuildPath(const std::string& relative) {
  const char* build = getenv("VORN_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/" + relative;
}

TEST(ModuleVersionText, LeavesOutZeroParts) {
  HMODULE main = LoadLibraryA(BuildPath("plugin/Vornhale_R19_x64.arx").c_str());
  ASSERT_NE(nullptr, main);
  EXPECT_EQ("2013.5.1", GetModuleVersionText(main));
  EXPECT_EQ("2013.5.1", GetModuleVersionText(nullptr)) << "null names the main module";

  HMODULE fixture = LoadLibraryA(BuildPath("tests/fixtures/VersionFixture.dll").c_str());
  ASSERT_NE(nullptr, fixture);
  EXPECT_EQ("1.5", GetModuleVersionText(fixture));

  // GetModuleHandleA adds no reference, so this handle is not freed, and it is valid only while
  // the main module keeps the library loaded.
  HMODULE plain = GetModuleHandleA("Recbase640.dll");  // loaded with the main module, no versions
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ("", GetModuleVersionText(plain));
  FreeLibrary(fixture);
  FreeLibrary(main);
}

TEST(WindowCentring, CentresOverTheOwnerOrTheScreen) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "VornCentringTest";
  RegisterClassA(&windowClass);
  HWND owner = CreateWindowExA(0, "VornCentringTest", "owner", 0, 100, 50, 801, 601, nullptr,
                               nullptr, nullptr, nullptr);
  // WS_POPUP makes this an owned window placed in screen coordinates, where WS_CHILD would place
  // it inside the owner.
  HWND dialog = CreateWindowExA(0, "VornCentringTest", "dialog", WS_POPUP, 0, 0, 300, 200, owner,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, dialog);
  CenterWindowOnParent(dialog);
  RECT r;
  ASSERT_TRUE(GetWindowRect(dialog, &r));
  // The owner spans 100 to 901 and 50 to 651, so its centre is 500, 350 and the dialog's corner
  // lands at 350, 250.
  EXPECT_EQ((100 + 901) / 2 - 150, r.left);
  EXPECT_EQ((50 + 651) / 2 - 100, r.top);
  EXPECT_EQ(300, r.right - r.left) << "the size stays";

  HWND alone = CreateWindowExA(0, "VornCentringTest", "alone", 0, 5, 5, 301, 201, nullptr, nullptr,
                               nullptr, nullptr);
  CenterWindowOnParent(alone);
  ASSERT_TRUE(GetWindowRect(alone, &r));
  // The difference is halved, not each size: on a screen 1920 wide, 1619 / 2 gives 809, while 960
  // - 150 would give 810.
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 301) / 2, r.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 201) / 2, r.top);
  // The dialog goes first, because destroying an owner also destroys the windows it owns.
  DestroyWindow(dialog);
  DestroyWindow(owner);
  DestroyWindow(alone);
}

}  // namespace

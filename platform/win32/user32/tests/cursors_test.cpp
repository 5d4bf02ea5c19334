// Cursors: the shared system cursors, SetCursor's previous cursor, hiding, bad handles.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win32personality.h"
#include "windows.h"

namespace {

// Puts back the cursor that was current when the test began.
class CursorTest : public ::testing::Test {
 protected:
  // GetCursor gives null while the cursor is hidden, and SetCursor(nullptr) hides it, so a null
  // saved here restores a hidden cursor just as well.
  void SetUp() override { saved_ = GetCursor(); }
  void TearDown() override { SetCursor(saved_); }
  HCURSOR saved_ = nullptr;
};

TEST_F(CursorTest, SystemCursorsHaveOneStableHandleEach) {
  const LPCSTR ids[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT,   IDC_CROSS,       IDC_UPARROW, IDC_SIZENWSE,
                        IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,      IDC_HAND,
                        IDC_APPSTARTING, IDC_HELP};
  // A set drops duplicates, so its size reaches the 14 identifiers only if no two of them share a
  // handle.
  std::set<HCURSOR> handles;
  for (LPCSTR id : ids) {
    HCURSOR first = LoadCursorA(nullptr, id);
    // The identifier is a number carried in a pointer; it is cast before printing because
    // streaming it as a string would read memory at that address.
    ASSERT_NE(first, nullptr) << reinterpret_cast<ULONG_PTR>(id);
    EXPECT_EQ(LoadCursorA(nullptr, id), first) << "shared: the same handle every time";
    EXPECT_TRUE(DestroyCursor(first)) << "destroying a shared cursor does nothing";
    // Loading once more after DestroyCursor shows that the shared handle survived the call.
    EXPECT_EQ(LoadCursorA(nullptr, id), first);
    handles.insert(first);
  }
  EXPECT_EQ(handles.size(), sizeof(ids) / sizeof(ids[0])) << "every cursor has its own handle";
  // A name of '#' and decimal digits means the same as the number: IDC_WAIT is 32514.
  EXPECT_EQ(LoadCursorA(nullptr, "#32514"), LoadCursorA(nullptr, IDC_WAIT));
}

TEST_F(CursorTest, UnknownCursorsAreNotFound) {
  const struct {
    const char* what;
    HINSTANCE module;
    LPCSTR name;
    DWORD error;
  } cases[] = {
      {"a number that is no system cursor", nullptr, MAKEINTRESOURCEA(1), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a name with no module", nullptr, "Crosshair", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no name", nullptr, nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so an error left by the case before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(c.module, c.name), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST_F(CursorTest, ModulesWithoutCursorResourcesHaveNone) {
  // A system cursor needs a NULL instance; the module has dialogs but no cursors.
  std::string path = win32p::ToWindowsPath(std::string(DIALOGFIXTURE_DIR) + "/DialogFixture.dll");
  // With a module given, even IDC_ARROW is looked up in that module's resources. The error then
  // speaks of the missing resource type, not of a missing name as it does without a module.
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  // The casts give both elements one type, which the braced list needs to be deduced.
  for (LPCSTR name : {static_cast<LPCSTR>(IDC_ARROW), static_cast<LPCSTR>("Crosshair")}) {
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(module), name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  }
  FreeLibrary(module);
}

TEST_F(CursorTest, SetCursorGivesThePreviousCursorAndNullHides) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  SetCursor(arrow);

  // A wait cursor for a long step, then the previous one back.
  HCURSOR previous = SetCursor(wait);
  EXPECT_EQ(previous, arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(win32p::CurrentCursor(), wait);
  EXPECT_EQ(SetCursor(wait), wait) << "setting the current cursor again gives it back";
  EXPECT_EQ(SetCursor(previous), wait);
  EXPECT_EQ(win32p::CurrentCursor(), arrow);

  // The arrow is current again at this point, so it is what hiding returns; showing it afterwards
  // returns null for the hidden state.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(win32p::CurrentCursor(), nullptr) << "hidden";
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(SetCursor(arrow), nullptr);
}

TEST_F(CursorTest, ForeignHandlesAreRefused) {
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  // With a visible cursor set first, a null result from SetCursor below cannot be mistaken for a
  // previously hidden cursor. The last error and the unchanged cursor confirm the refusal.
  SetCursor(wait);
  HCURSOR bogus = reinterpret_cast<HCURSOR>(uintptr_t{0x1234});
  SetLastError(0);
  EXPECT_EQ(SetCursor(bogus), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  EXPECT_EQ(win32p::CurrentCursor(), wait) << "the cursor stays";
  EXPECT_FALSE(DestroyCursor(bogus));
  EXPECT_FALSE(DestroyCursor(nullptr));
}

// Without a pointer of its own the console reports it at the display's origin; no place to put it
// is refused.
TEST_F(CursorTest, CursorPositionIsInScreenCoordinates) {
  // Starts off the origin, so the zeros below must have been written by the call.
  POINT at{-1, -1};
  EXPECT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  SetLastError(0);
  EXPECT_FALSE(GetCursorPos(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
}

}  // namespace

// The window functions as Windows documents them, one table per area: class registration, window
// data, SetWindowPos and its flags, DefWindowProcA's answers, the queue's filters, the dialog
// manager's Tab order and units, and procedures that throw.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "windows.h"  // first: the SDK's headers build on it
#include "dialogfixture_res.h"
#include "scratch_prefix.h"
#ifndef _WIN32  // the personality's console back end, which prints what a failing procedure did
#include "scripted_console.h"
#include "win32personality.h"
#endif

namespace {

constexpr const char* kClass = "ConformanceWindow";

std::vector<UINT> g_messages;
// Lets a case act inside the window procedure; true when it answered the message.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> g_hook;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_messages.push_back(msg);
  LRESULT result = 0;
  if (g_hook) {
    auto hook = g_hook;
    if (hook(hwnd, msg, wParam, lParam, result)) return result;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class ConformanceTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
#ifndef _WIN32
    win32p::ConsoleHost host{&ScriptedConsole::Write, &ScriptedConsole::ReadLine, &console_};
    win32p::SetConsoleHost(&host);
#endif
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassExA(&wc), 0);
    g_messages.clear();
    g_hook = nullptr;
  }
  void TearDown() override {
    g_hook = nullptr;
    for (HWND hwnd : created_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
    if (module_) FreeLibrary(module_);
#ifndef _WIN32
    win32p::SetConsoleHost(nullptr);
#endif
    ScratchPrefix::TearDown();
  }

  HWND Create(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr, LONG_PTR id = 0) {
    HWND hwnd = CreateWindowExA(0, kClass, "", style, x, y, cx, cy, parent, reinterpret_cast<HMENU>(id), nullptr,
                                nullptr);
    EXPECT_NE(hwnd, nullptr);
    created_.push_back(hwnd);
    return hwnd;
  }

  HINSTANCE Fixture() {
    if (!module_) {
#ifdef _WIN32
      module_ = LoadLibraryA((std::string("Z:") + DIALOGFIXTURE_DIR + "/DialogFixture.dll").c_str());
#else
      module_ = LoadLibraryA(win32p::ToWindowsPath(std::string(DIALOGFIXTURE_DIR) + "/DialogFixture.dll").c_str());
#endif
    }
    EXPECT_NE(module_, nullptr);
    return reinterpret_cast<HINSTANCE>(module_);
  }

  static int Count(UINT msg) {
    int n = 0;
    for (UINT m : g_messages) n += m == msg;
    return n;
  }

#ifndef _WIN32
  ScriptedConsole console_;
#endif
  std::vector<HWND> created_;
  HMODULE module_ = nullptr;
};

void ExpectRect(const RECT& r, const RECT& want, const std::string& what) {
  EXPECT_EQ(r.left, want.left) << what;
  EXPECT_EQ(r.top, want.top) << what;
  EXPECT_EQ(r.right, want.right) << what;
  EXPECT_EQ(r.bottom, want.bottom) << what;
}

// --- RegisterClassExA, UnregisterClassA ------------------------------------------------------

TEST_F(ConformanceTest, ClassRegistration) {
  HINSTANCE other = reinterpret_cast<HINSTANCE>(uintptr_t{0x7000});
  struct Case {
    const char* what;
    std::function<void(WNDCLASSEXA&)> change;
    DWORD error;  // 0: registered
  } cases[] = {
      {"a wrong cbSize", [](WNDCLASSEXA& wc) { wc.cbSize = sizeof(WNDCLASSA); }, ERROR_INVALID_PARAMETER},
      {"no procedure", [](WNDCLASSEXA& wc) { wc.lpfnWndProc = nullptr; }, ERROR_INVALID_PARAMETER},
      {"no name", [](WNDCLASSEXA& wc) { wc.lpszClassName = nullptr; }, ERROR_INVALID_PARAMETER},
      {"an empty name", [](WNDCLASSEXA& wc) { wc.lpszClassName = ""; }, ERROR_INVALID_PARAMETER},
      {"negative window extra", [](WNDCLASSEXA& wc) { wc.cbWndExtra = -1; }, ERROR_INVALID_PARAMETER},
      {"the name of a class of this module, other letter case",
       [](WNDCLASSEXA& wc) { wc.lpszClassName = "CONFORMANCEWINDOW"; }, ERROR_CLASS_ALREADY_EXISTS},
      {"the same name in another module", [other](WNDCLASSEXA& wc) {
         wc.lpszClassName = kClass;
         wc.hInstance = other;
       }, 0},
      {"a new name with styles, brush and icon", [](WNDCLASSEXA& wc) {
         wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;
         wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
         wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
       }, 0},
  };
  for (const Case& c : cases) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "ConformanceNew";
    c.change(wc);
    SetLastError(0);
    ATOM atom = RegisterClassExA(&wc);
    EXPECT_EQ(atom != 0, c.error == 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    if (!atom) continue;
    // What was registered is what GetClassInfoExA gives, and the atom names the class.
    WNDCLASSEXA info{};
    EXPECT_EQ(GetClassInfoExA(wc.hInstance, wc.lpszClassName, &info), atom) << c.what;
    EXPECT_EQ(info.style, wc.style) << c.what;
    EXPECT_EQ(info.hbrBackground, wc.hbrBackground) << c.what;
    EXPECT_EQ(info.hIcon, wc.hIcon) << c.what;
    HWND window = CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                  nullptr);
    ASSERT_NE(window, nullptr) << c.what;
    EXPECT_EQ(DefWindowProcA(window, WM_ERASEBKGND, 0, 0), wc.hbrBackground ? 1 : 0) << c.what << ": erased";
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(wc.lpszClassName, wc.hInstance)) << c.what << ": a window of it exists";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS)) << c.what;
    DestroyWindow(window);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(wc.lpszClassName, reinterpret_cast<HINSTANCE>(uintptr_t{0x7100})));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST)) << c.what << ": another module's";
    EXPECT_TRUE(UnregisterClassA(MAKEINTATOM(atom), wc.hInstance)) << c.what;
    if (wc.hInstance) {
      EXPECT_TRUE(GetClassInfoExA(nullptr, kClass, &info)) << c.what << ": the first module's class stays";
    } else {
      EXPECT_FALSE(GetClassInfoExA(nullptr, wc.lpszClassName, &info)) << c.what;
    }
  }
}

TEST_F(ConformanceTest, SystemClassesNeedNoRegistration) {
  const struct {
    const char* name;
    const char* registered;
  } classes[] = {{"BUTTON", "Button"}, {"edit", "Edit"}, {"Static", "Static"}, {"listbox", "ListBox"},
                 {"ComboBox", "ComboBox"}, {"ScrollBar", "ScrollBar"}, {"#32770", "#32770"}};
  HWND parent = Create(WS_POPUP, 0, 0, 100, 100);
  for (const auto& c : classes) {
    WNDCLASSEXA info{};
    EXPECT_NE(GetClassInfoExA(nullptr, c.name, &info), 0) << c.name;
    EXPECT_TRUE(info.style & CS_GLOBALCLASS) << c.name;
    HWND control = CreateWindowExA(0, c.name, "x", WS_CHILD, 0, 0, 10, 10, parent, nullptr, Fixture(), nullptr);
    ASSERT_NE(control, nullptr) << c.name;
    char name[32];
    GetClassNameA(control, name, sizeof name);
    EXPECT_STREQ(name, c.registered);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(c.name, Fixture())) << c.name << ": not the module's class";
    DestroyWindow(control);
  }
}

TEST_F(ConformanceTest, DefaultPlacement) {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const struct {
    const char* what;
    DWORD style;
    int x, y, cx, cy;
    bool zeroPlace, zeroSize;  // CW_USEDEFAULT gave 0 for the place, the size
    bool visible, maximized;
  } cases[] = {
      {"an overlapped window gets a place and a size", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
       false, false, false, false},
      {"a visible one with y CW_USEDEFAULT is shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
       CW_USEDEFAULT, CW_USEDEFAULT, 0, false, false, true, false},
      {"otherwise y is its show command", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, SW_SHOWMAXIMIZED,
       CW_USEDEFAULT, 0, false, false, true, true},
      {"a popup gets zeros", WS_POPUP, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, true, true, false, false},
  };
  for (const auto& c : cases) {
    HWND window = Create(c.style, c.x, c.y, c.cx, c.cy);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left == 0 && r.top == 0, c.zeroPlace || c.maximized) << c.what;
    EXPECT_EQ(r.right - r.left == 0, c.zeroSize) << c.what;
    if (!c.zeroSize && !c.maximized) {
      EXPECT_EQ(r.right - r.left, (work.right - work.left) * 3 / 4) << c.what;
    }
    EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visible) << c.what;
    EXPECT_EQ((GetWindowLongPtrA(window, GWL_STYLE) & WS_MAXIMIZE) != 0, c.maximized) << c.what;
    DestroyWindow(window);
  }
}

// A child's making and going are told to its parent and the parent's parents (WM_PARENTNOTIFY),
// up to a window with WS_EX_NOPARENTNOTIFY.
TEST_F(ConformanceTest, ParentsHearOfTheirChildren) {
  const struct {
    const char* what;
    DWORD middleEx, childEx;
    bool middleHears, topHears;
  } cases[] = {
      {"every parent up to the top", 0, 0, true, true},
      {"a child that tells nobody", 0, WS_EX_NOPARENTNOTIFY, false, false},
      {"a parent that passes nothing up", WS_EX_NOPARENTNOTIFY, 0, true, false},
  };
  for (const auto& c : cases) {
    HWND top = Create(WS_POPUP, 0, 0, 100, 100);
    HWND middle = CreateWindowExA(c.middleEx, kClass, "", WS_CHILD, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
    std::vector<std::pair<HWND, WPARAM>> heard;
    std::vector<HWND> about;  // the child each WM_PARENTNOTIFY names
    HWND child = nullptr;
    g_hook = [&heard, &about, &child](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
      if (msg == WM_PARENTNOTIFY) {
        heard.emplace_back(hwnd, wParam);
        about.push_back(reinterpret_cast<HWND>(lParam));
      }
      if (msg == WM_DESTROY && hwnd == child) heard.emplace_back(hwnd, 0);  // the child's own WM_DESTROY
      return false;
    };
    child = CreateWindowExA(c.childEx, kClass, "", WS_CHILD, 0, 0, 5, 5, middle, reinterpret_cast<HMENU>(77),
                            nullptr, nullptr);
    std::vector<std::pair<HWND, WPARAM>> made;
    if (c.middleHears) made.emplace_back(middle, MAKEWPARAM(WM_CREATE, 77));
    if (c.topHears) made.emplace_back(top, MAKEWPARAM(WM_CREATE, 77));
    EXPECT_EQ(heard, made) << c.what;
    heard.clear();
    DestroyWindow(child);
    std::vector<std::pair<HWND, WPARAM>> gone;
    if (c.middleHears) gone.emplace_back(middle, MAKEWPARAM(WM_DESTROY, 77));
    if (c.topHears) gone.emplace_back(top, MAKEWPARAM(WM_DESTROY, 77));
    gone.emplace_back(child, 0);  // before the child itself is destroyed
    EXPECT_EQ(heard, gone) << c.what;
    for (HWND named : about) EXPECT_EQ(named, child) << c.what;
    g_hook = nullptr;
    DestroyWindow(top);
  }
}

// --- GetWindowLongPtrA, SetWindowLongPtrA -----------------------------------------------------

TEST_F(ConformanceTest, WindowData) {
  HWND top = Create(WS_POPUP, 0, 0, 10, 10);
  HWND child = Create(WS_CHILD, 0, 0, 5, 5, top, 7);
  struct Case {
    const char* what;
    HWND window;
    int index;
    LONG_PTR before;  // what Get gives first
    DWORD error;      // of Set with an index that is no field (0: a field)
  } cases[] = {
      {"GWLP_USERDATA starts at zero", top, GWLP_USERDATA, 0, 0},
      {"GWLP_ID of a child is its identifier", child, GWLP_ID, 7, 0},
      {"the first extra bytes", top, 0, 0, 0},
      {"the last pointer-sized field of the extra bytes", top, 8, 0, 0},
      {"a field running past the extra bytes", top, 12, 0, ERROR_INVALID_INDEX},
      {"an index that names nothing", top, -100, 0, ERROR_INVALID_INDEX},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(c.window, c.index), c.before) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrA(c.window, c.index, 0x1234567890LL), c.before) << c.what << ": the old value";
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(GetWindowLongPtrA(c.window, c.index), c.error ? 0 : 0x1234567890LL) << c.what;
  }
  // Styles change with the procedure told before, when it may still alter them, and after.
  std::vector<std::pair<UINT, STYLESTRUCT>> told;
  g_hook = [&told](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (msg != WM_STYLECHANGING && msg != WM_STYLECHANGED) return false;
    EXPECT_EQ(static_cast<int>(wParam), GWL_EXSTYLE);
    auto* change = reinterpret_cast<STYLESTRUCT*>(lParam);
    told.emplace_back(msg, *change);
    if (msg == WM_STYLECHANGING) change->styleNew |= WS_EX_TOOLWINDOW;
    return false;
  };
  EXPECT_EQ(SetWindowLongPtrA(top, GWL_EXSTYLE, WS_EX_CLIENTEDGE), 0);
  g_hook = nullptr;
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].first, static_cast<UINT>(WM_STYLECHANGING));
  EXPECT_EQ(told[0].second.styleOld, 0u);
  EXPECT_EQ(told[0].second.styleNew, static_cast<DWORD>(WS_EX_CLIENTEDGE));
  EXPECT_EQ(told[1].first, static_cast<UINT>(WM_STYLECHANGED));
  EXPECT_EQ(told[1].second.styleNew, static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW));
  EXPECT_EQ(GetWindowLongPtrA(top, GWL_EXSTYLE), WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW);

  // A dialog keeps the program's pointer at DWLP_USER, beside its procedure and message result.
  struct Dlg {
    static INT_PTR CALLBACK Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  };
  HWND dialog = CreateDialogParamA(Fixture(), MAKEINTRESOURCEA(IDD_NAME), top, &Dlg::Proc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_USER), 0);
  int settings = 0;
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&settings));
  EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_USER), reinterpret_cast<LONG_PTR>(&settings));
  EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&Dlg::Proc));
  EXPECT_EQ(GetWindowLongPtrA(dialog, GWLP_USERDATA), 0) << "GWLP_USERDATA is another field";
  DestroyWindow(dialog);
}

// --- SetWindowPos ------------------------------------------------------------------------------

TEST_F(ConformanceTest, SetWindowPosFlags) {
  struct Case {
    const char* what;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
    RECT rect;       // the window's rectangle afterwards
    bool size, move; // WM_SIZE, WM_MOVE sent
    bool active;     // the window became the active window
    bool first;      // the window is on top of the other afterwards
  } cases[] = {
      {"SWP_NOSIZE moves only", nullptr, 50, 60, 1, 1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
       {50, 60, 350, 260}, false, true, false, false},
      {"SWP_NOMOVE sizes only", nullptr, 1, 1, 400, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE,
       {100, 100, 500, 200}, true, false, false, false},
      {"nothing to change still tells WM_WINDOWPOSCHANGED", nullptr, 1, 1, 1, 1,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, {100, 100, 400, 300}, false, false, false, false},
      {"the same place and size is no change", nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE,
       {100, 100, 400, 300}, false, false, false, false},
      {"SWP_NOZORDER keeps the order whatever hWndInsertAfter says", HWND_TOP, 0, 0, 0, 0,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, {100, 100, 400, 300}, false, false, false, false},
      {"HWND_TOP without SWP_NOZORDER raises it", HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE,
       {100, 100, 400, 300}, false, false, false, true},
      {"without SWP_NOACTIVATE it becomes active and comes on top", nullptr, 0, 0, 0, 0,
       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, {100, 100, 400, 300}, false, false, true, true},
      {"all at once", HWND_TOP, 10, 20, 30, 40, 0, {10, 20, 40, 60}, true, true, true, true},
      {"a negative size is none", nullptr, 0, 0, -5, -5, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE,
       {100, 100, 100, 100}, true, false, false, false},
  };
  for (const Case& c : cases) {
    HWND window = Create(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND other = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    ASSERT_EQ(GetActiveWindow(), other) << c.what;
    g_messages.clear();
    EXPECT_TRUE(SetWindowPos(window, c.after, c.x, c.y, c.cx, c.cy, c.flags)) << c.what;
    RECT r{};
    GetWindowRect(window, &r);
    ExpectRect(r, c.rect, c.what);
    EXPECT_EQ(Count(WM_WINDOWPOSCHANGING), 1) << c.what;
    EXPECT_EQ(Count(WM_WINDOWPOSCHANGED), 1) << c.what;
    EXPECT_EQ(Count(WM_SIZE), c.size ? 1 : 0) << c.what;
    EXPECT_EQ(Count(WM_MOVE), c.move ? 1 : 0) << c.what;
    EXPECT_EQ(GetActiveWindow() == window, c.active) << c.what;
    bool first = false;
    for (HWND h = GetWindow(window, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h == window || h == other) {
        first = h == window;
        break;
      }
    }
    EXPECT_EQ(first, c.first) << c.what;
    DestroyWindow(other);
    DestroyWindow(window);
  }
}

// DefWindowProcA keeps a window with a sizing border, or an overlapped one, within the tracking
// sizes that WM_GETMINMAXINFO gives: the system's, or the procedure's own.
TEST_F(ConformanceTest, TrackingSizesBoundSizing) {
  const LONG minX = GetSystemMetrics(SM_CXMINTRACK), minY = GetSystemMetrics(SM_CYMINTRACK);
  const LONG maxX = GetSystemMetrics(SM_CXMAXTRACK), maxY = GetSystemMetrics(SM_CYMAXTRACK);
  EXPECT_EQ(maxX, 1920 + 16);
  EXPECT_EQ(maxY, 1080 + 16);
  const struct {
    const char* what;
    DWORD style;
    bool ownLimits;  // the procedure asks for at least 300 x 200 and at most 900 x 700
    int cx, cy;
    LONG width, height;
  } cases[] = {
      {"a sizing border: not below the smallest", WS_POPUP | WS_THICKFRAME, false, 10, 10, minX, minY},
      {"a sizing border: not beyond the largest", WS_POPUP | WS_THICKFRAME, false, 5000, 5000, maxX, maxY},
      {"an overlapped window too", WS_OVERLAPPED, false, 10, 5000, minX, maxY},
      {"a popup without sizing border takes any size", WS_POPUP, false, 10, 5000, 10, 5000},
      {"the procedure's own limits", WS_POPUP | WS_THICKFRAME, true, 10, 5000, 300, 700},
      {"a size within them stays", WS_POPUP | WS_THICKFRAME, true, 500, 400, 500, 400},
  };
  for (const auto& c : cases) {
    HWND window = Create(c.style, 0, 0, 400, 300);
    g_hook = [&c](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
      if (msg != WM_GETMINMAXINFO || !c.ownLimits) return false;
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{300, 200};
      info->ptMaxTrackSize = POINT{900, 700};
      result = 0;
      return true;
    };
    g_messages.clear();
    SetWindowPos(window, nullptr, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, c.width) << c.what;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.what;
    g_messages.clear();
    SetWindowPos(window, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Count(WM_GETMINMAXINFO), 0) << c.what << ": a move alone asks nothing";
    g_hook = nullptr;
    DestroyWindow(window);
  }
}

// WM_SIZE's client size and WM_MOVE's client origin, for a framed window and a child.
TEST_F(ConformanceTest, SizeAndMoveReportTheClientArea) {
  HWND frame = Create(WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 100, 100, 416, 339);
  HWND child = Create(WS_CHILD, 0, 0, 10, 10, frame);
  std::vector<std::pair<UINT, LPARAM>> seen;
  g_hook = [&seen](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
    if (msg == WM_SIZE || msg == WM_MOVE) seen.emplace_back(msg, lParam);
    return false;
  };
  const struct {
    const char* what;
    HWND window;
    int x, y, cx, cy;
    LPARAM size, move;
  } cases[] = {
      // 8 pixels of frame on each side, 23 of caption: the client area is 400 x 300 at 108, 131.
      {"a framed window", frame, 100, 100, 416, 339, MAKELPARAM(400, 300), MAKELPARAM(108, 131)},
      {"a framed window made smaller", frame, 0, 0, 216, 139, MAKELPARAM(200, 100), MAKELPARAM(8, 31)},
      {"a child: the parent's client coordinates", child, 5, 6, 70, 80, MAKELPARAM(70, 80), MAKELPARAM(5, 6)},
  };
  for (const auto& c : cases) {
    seen.clear();
    SetWindowPos(c.window, nullptr, c.x, c.y, c.cx, c.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    bool sized = false, moved = false;
    for (const auto& m : seen) {
      if (m.first == WM_SIZE) sized = m.second == c.size;
      if (m.first == WM_MOVE) moved = m.second == c.move;
    }
    // The first placement of the frame is where it was made: only a change is reported.
    if (c.window == frame && c.x == 100) {
      EXPECT_TRUE(seen.empty()) << c.what;
      RECT client{};
      GetClientRect(frame, &client);
      ExpectRect(client, RECT{0, 0, 400, 300}, c.what);
      POINT origin{0, 0};
      ClientToScreen(frame, &origin);
      EXPECT_EQ(MAKELPARAM(origin.x, origin.y), c.move) << c.what;
      continue;
    }
    EXPECT_TRUE(sized) << c.what;
    EXPECT_TRUE(moved) << c.what;
  }
}

// --- DefWindowProcA ---------------------------------------------------------------------------

TEST_F(ConformanceTest, DefaultAnswers) {
  struct Case {
    const char* what;
    bool child;  // sent to a child window (else to a top-level one)
    UINT msg;
    WPARAM wParam;
    const char* text;  // lParam as a text (WM_SETTEXT); for WM_GETTEXT the text expected
    LRESULT answer;
    bool destroyed;      // the window is gone afterwards
    bool parentHears;    // the parent got the message too
  } cases[] = {
      {"WM_SETTEXT takes the text", false, WM_SETTEXT, 0, "Vessel", TRUE, false, false},
      {"WM_GETTEXTLENGTH counts it", false, WM_GETTEXTLENGTH, 0, nullptr, 6, false, false},
      {"WM_GETTEXT copies what fits with its terminator", false, WM_GETTEXT, 4, "Ves", 3, false, false},
      {"WM_GETTEXT into no room", false, WM_GETTEXT, 0, "", 0, false, false},
      {"WM_CONTEXTMENU of a child goes to its parent", true, WM_CONTEXTMENU, 0, nullptr, 0, false, true},
      {"WM_CONTEXTMENU of a top-level window goes nowhere", false, WM_CONTEXTMENU, 0, nullptr, 0, false, false},
      {"a message of the program's own", false, WM_USER + 9, 0, nullptr, 0, false, false},
      {"WM_ERASEBKGND without a class brush leaves it to the program", false, WM_ERASEBKGND, 0, nullptr, 0, false,
       false},
      {"WM_CLOSE destroys a plain window", false, WM_CLOSE, 0, nullptr, 0, true, false},
      {"the title bar's close destroys it too", false, WM_SYSCOMMAND, SC_CLOSE, nullptr, 0, true, false},
      {"and so does Alt+F4", false, WM_SYSKEYDOWN, VK_F4, nullptr, 0, true, false},
      {"Alt with another key does nothing", false, WM_SYSKEYDOWN, 'X', nullptr, 0, false, false},
  };
  for (const Case& c : cases) {
    HWND top = Create(WS_POPUP, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD, 0, 0, 10, 10, top);
    HWND target = c.child ? child : top;
    SetWindowTextA(target, "Vessel");
    g_messages.clear();
    char buffer[16] = "?";
    LPARAM lParam = 0;
    if (c.msg == WM_SETTEXT) lParam = reinterpret_cast<LPARAM>(c.text);
    if (c.msg == WM_GETTEXT) lParam = reinterpret_cast<LPARAM>(buffer);
    EXPECT_EQ(DefWindowProcA(target, c.msg, c.wParam, lParam), c.answer) << c.what;
    if (c.msg == WM_GETTEXT) {
      EXPECT_STREQ(buffer, c.wParam ? c.text : "?") << c.what << " (no room: nothing written)";
    }
    EXPECT_EQ(!IsWindow(target), c.destroyed) << c.what;
    EXPECT_EQ(Count(c.msg) > 0, c.parentHears) << c.what;
  }
}

// --- PostMessageA, GetMessageA, PeekMessageA --------------------------------------------------

TEST_F(ConformanceTest, QueueFilters) {
  HWND top = Create(WS_POPUP, 0, 0, 10, 10);
  HWND child = Create(WS_CHILD, 0, 0, 5, 5, top);
  HWND other = Create(WS_POPUP, 0, 0, 10, 10);
  const HWND threadOnly = reinterpret_cast<HWND>(LONG_PTR{-1});
  struct Case {
    const char* what;
    HWND filter;
    UINT first, last;
    std::vector<WPARAM> order;  // the tags of the messages taken, in order
  } cases[] = {
      {"no filter: all, in the order posted", nullptr, 0, 0, {1, 2, 3, 4, 5}},
      {"a window: it and its children", top, 0, 0, {1, 2, 4}},
      {"a child: only it", child, 0, 0, {2}},
      {"-1: the thread's own messages", threadOnly, 0, 0, {3}},
      {"a range of messages", nullptr, WM_USER + 1, WM_USER + 1, {4}},
      {"a range in any window of the filter", top, WM_USER, WM_USER, {1, 2}},
  };
  for (const Case& c : cases) {
    // Tag 1 to top, 2 to its child, 3 to the thread, 4 to top (another message), 5 to another window.
    PostMessageA(top, WM_USER, 1, 0);
    PostMessageA(child, WM_USER, 2, 0);
    PostMessageA(nullptr, WM_USER, 3, 0);
    PostMessageA(top, WM_USER + 1, 4, 0);
    PostMessageA(other, WM_USER, 5, 0);
    std::vector<WPARAM> taken;
    MSG msg;
    while (PeekMessageA(&msg, c.filter, c.first, c.last, PM_REMOVE)) taken.push_back(msg.wParam);
    EXPECT_EQ(taken, c.order) << c.what;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // PM_NOREMOVE leaves the message; GetMessageA then takes it.
  PostMessageA(top, WM_USER, 9, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // A destroyed window's posted messages go with it.
  PostMessageA(other, WM_USER, 10, 0);
  DestroyWindow(other);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// --- The dialog manager: Tab order, units ------------------------------------------------------

INT_PTR CALLBACK QuietDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(ConformanceTest, TabGoesThroughTheTabStopsInOrder) {
  HWND dialog = CreateDialogParamA(Fixture(), MAKEINTRESOURCEA(IDD_NAME), nullptr, &QuietDialog, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  HWND edit = GetDlgItem(dialog, IDC_NAME);
  SetWindowTextA(edit, "Reflex");
  // The label has no tab stop; the edit, check box and both buttons have.
  const int order[] = {IDC_NAME, IDC_RESERVE, IDOK, IDCANCEL, IDC_NAME};
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), edit) << "the first tab stop";
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), GetDlgItem(dialog, IDCANCEL)) << "the last tab stop";
  SetFocus(GetDlgItem(dialog, IDCANCEL));
  for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) {
    HWND from = GetDlgItem(dialog, order[i - 1]);
    EXPECT_EQ(GetNextDlgTabItem(dialog, from, FALSE), GetDlgItem(dialog, order[i])) << order[i - 1];
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, order[i]), TRUE), from) << order[i];
  }
  // Tab through IsDialogMessageA from Cancel wraps round to the edit and selects its text.
  MSG tab{GetDlgItem(dialog, IDCANCEL), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(dialog, &tab));
  EXPECT_EQ(GetFocus(), edit);
  DWORD start = 9, end = 9;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 6u);
  // A disabled control is no tab stop.
  EnableWindow(GetDlgItem(dialog, IDC_RESERVE), FALSE);
  EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), GetDlgItem(dialog, IDOK));
  DestroyWindow(dialog);
}

// Characters typed into an edit control (WM_CHAR), as its styles take them.
TEST_F(ConformanceTest, TypingIntoAnEdit) {
  HWND parent = Create(WS_POPUP, 0, 0, 200, 100);
  const struct {
    const char* what;
    DWORD style;
    const char* text;
    int selStart, selEnd;
    std::vector<WPARAM> keys;
    const char* result;
  } cases[] = {
      {"at the caret", 0, "Tank", 4, 4, {'s'}, "Tanks"},
      {"over the selection", 0, "Tank", 0, 4, {'V', 'x'}, "Vx"},
      {"Backspace takes the character before the caret", 0, "Tank", 2, 2, {VK_BACK}, "Tnk"},
      {"Backspace takes the selection", 0, "Tank", 1, 3, {VK_BACK}, "Tk"},
      {"Backspace at the start does nothing", 0, "Tank", 0, 0, {VK_BACK}, "Tank"},
      {"digits only", ES_NUMBER, "", 0, 0, {'1', 'a', '2'}, "12"},
      {"upper case", ES_UPPERCASE, "", 0, 0, {'k', '-', '1', 0xE4}, "K-1\xC4"},
      {"lower case", ES_LOWERCASE, "", 0, 0, {'K', 'M'}, "km"},
      {"read-only takes nothing", ES_READONLY, "Tank", 4, 4, {'s', VK_BACK}, "Tank"},
      {"a single line takes no line break or tab", 0, "a", 1, 1, {'\r', '\t', 0x1B}, "a"},
      {"several lines take both", ES_MULTILINE, "a", 1, 1, {'\r', '\t'}, "a\r\n\t"},
      {"the text limit holds", 0, "", 0, 0, {'1', '2', '3', '4', '5', '6'}, "12345"},
  };
  for (const auto& c : cases) {
    HWND edit = CreateWindowExA(0, "Edit", c.text, WS_CHILD | c.style, 0, 0, 100, 20, parent, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(edit, nullptr) << c.what;
    if (std::string(c.what) == "the text limit holds") SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    SendMessageA(edit, EM_SETSEL, c.selStart, c.selEnd);
    for (WPARAM key : c.keys) SendMessageA(edit, WM_CHAR, key, 0);
    char text[32];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, c.result) << c.what;
    DestroyWindow(edit);
  }
  // A key pressed goes through the queue: translated into a character and dispatched to the edit.
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, parent, nullptr, nullptr, nullptr);
  MSG key{edit, WM_KEYDOWN, 'K', 0, 0, {0, 0}};
  TranslateMessage(&key);
  DispatchMessageA(&key);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  char text[8];
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "k");
}

TEST_F(ConformanceTest, DialogUnitsToPixels) {
  // The console's fixed base units: 6 x 13 for an 8-point font, 8 x 16 for the system font.
  HWND named = CreateDialogParamA(Fixture(), MAKEINTRESOURCEA(IDD_NAME), nullptr, &QuietDialog, 0);
  HWND classic = CreateDialogParamA(Fixture(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr, &QuietDialog, 0);
  ASSERT_NE(named, nullptr);
  ASSERT_NE(classic, nullptr);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  const struct {
    const char* what;
    HWND dialog;
    RECT units, pixels;
  } cases[] = {
      {"one base unit each way", named, {0, 0, 4, 8}, {0, 0, 6, 13}},
      // x * 6 / 4 and y * 13 / 8, halves rounded away from zero, each number on its own.
      {"halves round up", named, {1, 1, 3, 3}, {2, 2, 5, 5}},
      {"and negative halves down", named, {-1, -1, -3, -3}, {-2, -2, -5, -5}},
      {"a control of the template", named, {50, 7, 170, 21}, {75, 11, 255, 34}},
      {"the system font", classic, {0, 0, 4, 8}, {0, 0, 8, 16}},
      {"the system font, a control", classic, {5, 5, 95, 13}, {10, 10, 190, 26}},
  };
  for (const auto& c : cases) {
    RECT r = c.units;
    EXPECT_TRUE(MapDialogRect(c.dialog, &r)) << c.what;
    ExpectRect(r, c.pixels, c.what);
  }
  HWND plain = Create(WS_POPUP, 0, 0, 10, 10);
  RECT r{0, 0, 4, 8};
  SetLastError(0);
  EXPECT_FALSE(MapDialogRect(plain, &r)) << "only a dialog has dialog units";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_NOT_DIALOG));
  DestroyWindow(named);
  DestroyWindow(classic);
}

// --- Procedures that throw ----------------------------------------------------------------------
// C++ exceptions out of a window procedure are the personality's to catch and report; Windows
// promises nothing for them.
#ifndef _WIN32

TEST_F(ConformanceTest, AThrowingProcedureGetsTheDefaultAnswerAndTheLoopGoesOn) {
  HWND window = Create(WS_POPUP, 0, 0, 10, 10);
  SetWindowTextA(window, "Vessel");
  std::vector<WPARAM> handled;
  g_hook = [&handled](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) -> bool {
    if (msg == WM_GETTEXTLENGTH) throw std::runtime_error("no length today");
    if (msg == WM_USER && wParam == 2) throw 42;
    if (msg == WM_USER) handled.push_back(wParam);
    return false;
  };
  EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 6) << "DefWindowProcA's answer";
  EXPECT_NE(console_.output.find("The procedure of a \"ConformanceWindow\" window failed on message 0x000E: "
                                 "no length today; the message got its default answer.\n"),
            std::string::npos)
      << console_.output;

  console_.output.clear();
  for (WPARAM tag : {1, 2, 3}) PostMessageA(window, WM_USER, tag, 0);
  PostQuitMessage(0);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  EXPECT_EQ(handled, (std::vector<WPARAM>{1, 3}));
  EXPECT_NE(console_.output.find("failed on message 0x0400: an exception of unknown type"), std::string::npos)
      << console_.output;
}

INT_PTR CALLBACK ThrowsOnClose(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_CLOSE) throw std::runtime_error("cannot close");
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST_F(ConformanceTest, ADialogProcedureThatThrowsLeavesTheMessageToTheDialogManager) {
  // WM_CLOSE left to the dialog manager is Cancel.
  console_.input.assign({"close"});
  EXPECT_EQ(DialogBoxParamA(Fixture(), MAKEINTRESOURCEA(IDD_NAME), nullptr, &ThrowsOnClose, 0), IDCANCEL);
  EXPECT_NE(console_.output.find("The procedure of a \"#32770\" window failed on message 0x0010 (WM_CLOSE): "
                                 "cannot close"),
            std::string::npos)
      << console_.output;
  EXPECT_NE(console_.output.find("[Vessel name closed]"), std::string::npos);
}

#endif  // _WIN32

}  // namespace

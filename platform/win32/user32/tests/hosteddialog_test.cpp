// The configurator's kind of dialog on every user-interface back end: a modal DIALOGEX dialog
// with OK, a control of a class the program registers, Cancel, a label and an edit, whose
// procedure sets its icons, lays the controls out on WM_SIZE and turns WM_CLOSE into IDCANCEL.
// Each back end of the table runs the same cases; one that this build does not provide is
// skipped. Action lines come from the console host on every back end.
#include <string>
#include <vector>

#include "dialogfixture_res.h"
#include "scratch_prefix.h"
#include "scripted_console.h"
#include "win32personality.h"
#include "windows.h"

namespace {

constexpr const char* kHostClass = "FixtureHostControl";
constexpr int kControls[] = {IDOK, IDC_HOSTED, IDCANCEL, IDC_STATIC, IDC_HOSTED_CODE};
// The template's rectangles of those controls, in dialog units (x, y, cx, cy).
constexpr RECT kUnits[] = {{107, 366, 50, 14}, {4, 5, 614, 355}, {165, 366, 50, 14}, {10, 369, 33, 8}, {52, 366, 40, 14}};
constexpr int kCount = sizeof(kControls) / sizeof(kControls[0]);

struct Seen {
  HWND dialog = nullptr;
  HICON small = nullptr, big = nullptr;
  RECT created[kCount]{};  // each control's rectangle in WM_INITDIALOG, before the layout
  int initFocus = 0;
  std::vector<UINT> messages;
  std::vector<SIZE> sizes;  // WM_SIZE after WM_INITDIALOG
  int refusedOk = 0;        // OK with an empty code
  // At the "probe" action, while the dialog runs:
  bool probed = false;
  bool ownerEnabled = true;
  HWND active = nullptr;
  int focus = 0;
  RECT client{};
  RECT frame{};  // the window rectangle
  SIZE base{};   // MapDialogRect of 4 x 8 units
  RECT laidOut[kCount]{};
  HICON bigIcon = nullptr;
  BOOL unregisterWhileOpen = TRUE;
  DWORD unregisterError = 0;
};

Seen* g_seen = nullptr;

RECT RectInDialog(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// The configurator's layout: the buttons, label and edit along the bottom around the middle, the
// hosted control filling the rest.
void Layout(HWND dialog, int width, int height) {
  if (width == 0 || height == 0) {
    RECT client{};
    GetClientRect(dialog, &client);
    width = client.right;
    height = client.bottom;
  }
  const int half = width / 2;
  const UINT move = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(GetDlgItem(dialog, IDC_STATIC), nullptr, half - 170, height - 28, 0, 0, move);
  SetWindowPos(GetDlgItem(dialog, IDC_HOSTED_CODE), nullptr, half - 100, height - 30, 0, 0, move);
  SetWindowPos(GetDlgItem(dialog, IDOK), nullptr, half + 50, height - 30, 0, 0, move);
  SetWindowPos(GetDlgItem(dialog, IDCANCEL), nullptr, half + 150, height - 30, 0, 0, move);
  SetWindowPos(GetDlgItem(dialog, IDC_HOSTED), nullptr, 0, 0, width - 13, height - 48,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK HostedProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  Seen& seen = *g_seen;
  seen.messages.push_back(msg);
  switch (msg) {
    case WM_INITDIALOG:
      seen.dialog = dialog;
      seen.initFocus = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
      for (int i = 0; i < kCount; ++i) seen.created[i] = RectInDialog(dialog, GetDlgItem(dialog, kControls[i]));
      SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(seen.small));
      SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(seen.big));
      SetFocus(GetDlgItem(dialog, IDOK));
      Layout(dialog, 0, 0);
      return TRUE;
    case WM_SIZE:
      seen.sizes.push_back(SIZE{LOWORD(lParam), HIWORD(lParam)});
      Layout(dialog, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    case WM_CLOSE:
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return FALSE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        if (GetWindowTextLengthA(GetDlgItem(dialog, IDC_HOSTED_CODE)) == 0) {
          ++seen.refusedOk;
          return TRUE;
        }
        EndDialog(dialog, IDOK);
      } else if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return FALSE;
    default: return FALSE;
  }
}

// "probe": what the running dialog looks like from inside.
void Probe(HWND dialog, const std::string&, void* owner) {
  Seen& seen = *g_seen;
  seen.probed = true;
  seen.ownerEnabled = IsWindowEnabled(static_cast<HWND>(owner)) != FALSE;
  seen.active = GetActiveWindow();
  seen.focus = GetDlgCtrlID(GetFocus());
  GetClientRect(dialog, &seen.client);
  GetWindowRect(dialog, &seen.frame);
  RECT units{0, 0, 4, 8};
  if (MapDialogRect(dialog, &units)) seen.base = SIZE{units.right, units.bottom};
  for (int i = 0; i < kCount; ++i) seen.laidOut[i] = RectInDialog(dialog, GetDlgItem(dialog, kControls[i]));
  seen.bigIcon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
  SetLastError(0);
  seen.unregisterWhileOpen = UnregisterClassA(kHostClass, GetModuleHandleA("DialogFixture.dll"));
  seen.unregisterError = GetLastError();
}

// Windows' MulDiv rounding, for the expected pixels.
int Pixels(int units, int base, int per) { return (units * base + per / 2) / per; }

struct BackEnd {
  const char* name;
  SIZE base;  // its fixed dialog base units for the template's font; {0, 0}: whatever it measures
};

const BackEnd kBackEnds[] = {
    {"console", {6, 13}},
};

class HostedDialogTest : public ScratchPrefix, public ::testing::WithParamInterface<BackEnd> {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    if (!win32p::SetUiBackend(GetParam().name)) GTEST_SKIP() << "this build has no back end " << GetParam().name;
    win32p::ConsoleHost host{&ScriptedConsole::Write, &ScriptedConsole::ReadLine, &console_};
    win32p::SetConsoleHost(&host);
    module_ = LoadLibraryA(win32p::ToWindowsPath(std::string(DIALOGFIXTURE_DIR) + "/DialogFixture.dll").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = Instance();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kHostClass;
    ASSERT_NE(RegisterClassExA(&wc), 0);
    WNDCLASSA frame{};
    frame.lpfnWndProc = DefWindowProcA;
    frame.lpszClassName = "HostedDialogFrame";
    RegisterClassA(&frame);
    frame_ = CreateWindowExA(0, "HostedDialogFrame", "Drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 1200, 900,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    seen_.small = static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_FIXTURE), IMAGE_ICON, 16, 16, 0));
    seen_.big = static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_FIXTURE), IMAGE_ICON, 32, 32, 0));
    g_seen = &seen_;
    win32p::AddDialogAction("probe", &Probe, frame_);
  }
  void TearDown() override {
    win32p::RemoveDialogAction("probe", frame_);
    if (seen_.small) DestroyIcon(seen_.small);
    if (seen_.big) DestroyIcon(seen_.big);
    if (IsWindow(frame_)) DestroyWindow(frame_);
    UnregisterClassA("HostedDialogFrame", nullptr);
    if (module_) {
      UnregisterClassA(kHostClass, Instance());
      FreeLibrary(module_);
    }
    g_seen = nullptr;
    win32p::SetConsoleHost(nullptr);
    win32p::SetUiBackend("console");
    ScratchPrefix::TearDown();
  }

  HINSTANCE Instance() const { return reinterpret_cast<HINSTANCE>(module_); }

  INT_PTR Run(std::vector<std::string> lines) {
    console_.input.assign(lines.begin(), lines.end());
    return DialogBoxParamA(Instance(), MAKEINTRESOURCEA(IDD_HOSTED), frame_, &HostedProc, 0);
  }

  // A fresh record for the next run, with the same icons.
  void Reset() {
    Seen fresh;
    fresh.small = seen_.small;
    fresh.big = seen_.big;
    seen_ = fresh;
  }

  ScriptedConsole console_;
  Seen seen_;
  HMODULE module_ = nullptr;
  HWND frame_ = nullptr;
};

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom, const char* what) {
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.right, right) << what;
  EXPECT_EQ(r.bottom, bottom) << what;
}

TEST_P(HostedDialogTest, OpensModallyWithItsControlsWhereTheirDialogUnitsSay) {
  EXPECT_EQ(Run({"probe", "escape"}), IDCANCEL);
  ASSERT_TRUE(seen_.probed);
  EXPECT_FALSE(IsWindow(seen_.dialog));

  // Modal: the owner disabled and the dialog active while it runs, both given back at the end.
  EXPECT_FALSE(seen_.ownerEnabled);
  EXPECT_EQ(seen_.active, seen_.dialog);
  EXPECT_TRUE(IsWindowEnabled(frame_));
  EXPECT_EQ(GetActiveWindow(), frame_);
  // WM_INITDIALOG is offered the first tab stop; the procedure put the focus on OK.
  EXPECT_EQ(seen_.initFocus, IDOK);
  EXPECT_EQ(seen_.focus, IDOK);
  EXPECT_EQ(seen_.bigIcon, seen_.big);
  // Windows of the class exist while the dialog runs, so the class stays.
  EXPECT_FALSE(seen_.unregisterWhileOpen);
  EXPECT_EQ(seen_.unregisterError, static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

  // The base units of the template's font, fixed where the back end says so; every control where
  // its units say, each coordinate scaled on its own as MapDialogRect scales it.
  const SIZE base = seen_.base;
  if (GetParam().base.cx) {
    EXPECT_EQ(base.cx, GetParam().base.cx);
    EXPECT_EQ(base.cy, GetParam().base.cy);
  }
  ASSERT_GT(base.cx, 0);
  for (int i = 0; i < kCount; ++i) {
    const RECT& u = kUnits[i];
    const LONG x = Pixels(u.left, base.cx, 4), y = Pixels(u.top, base.cy, 8);
    ExpectRect(seen_.created[i], x, y, x + Pixels(u.right, base.cx, 4), y + Pixels(u.bottom, base.cy, 8),
               ("control " + std::to_string(kControls[i])).c_str());
  }
  ExpectRect(seen_.client, 0, 0, Pixels(623, base.cx, 4), Pixels(385, base.cy, 8), "client area");
  RECT adjusted = seen_.client;
  AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, 0);
  EXPECT_EQ(seen_.frame.right - seen_.frame.left, adjusted.right - adjusted.left);
  EXPECT_EQ(seen_.frame.bottom - seen_.frame.top, adjusted.bottom - adjusted.top);
}

// One way of working the dialog, what it ends with and what its procedure saw.
struct Case {
  const char* name;
  std::vector<std::string> lines;
  INT_PTR result;
  int refusedOk;
  bool sawClose;    // WM_CLOSE reached the procedure
  SIZE lastSize;    // the last WM_SIZE after initialisation ({0, 0}: none)
};

class HostedDialogCaseTest : public HostedDialogTest {};

const Case kCases[] = {
    {"EnterPressesTheFocusedOk", {"set 1102 K-17", "enter"}, IDOK, 0, false, {0, 0}},
    {"EmptyLineIsEnter", {"set 1102 K-17", ""}, IDOK, 0, false, {0, 0}},
    {"OkWithoutCodeIsRefusedAndTheDialogStays", {"enter", "escape"}, IDCANCEL, 1, false, {0, 0}},
    {"EscapeCancels", {"set 1102 K-17", "escape"}, IDCANCEL, 0, false, {0, 0}},
    {"TitleBarCloseCancelsThroughWmClose", {"set 1102 K-17", "close"}, IDCANCEL, 0, true, {0, 0}},
    {"EndOfInputIsEscape", {}, IDCANCEL, 0, false, {0, 0}},
    // 1000 x 700 pixels of window: the client area is what the frame and caption leave.
    {"ResizeTellsTheClientArea", {"resize 1000 700", "set 1102 K-17", "press OK"}, IDOK, 0, false, {984, 661}},
    // Not smaller than the smallest track size.
    {"ResizeStopsAtTheSmallestTrackSize", {"resize 20 20", "escape"}, IDCANCEL, 0, false, {120, 0}},
    {"ResizeStopsAtTheLargestTrackSize", {"resize 5000 5000", "escape"}, IDCANCEL, 0, false, {1920, 1057}},
    {"ResizeThatIsNoSizeChangesNothing", {"resize 0 50", "resize wide", "escape"}, IDCANCEL, 0, false, {0, 0}},
};

TEST_P(HostedDialogCaseTest, EndsWithTheRightCode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    EXPECT_EQ(Run(c.lines), c.result);
    EXPECT_EQ(seen_.refusedOk, c.refusedOk);
    bool sawClose = false;
    for (UINT m : seen_.messages) sawClose |= m == WM_CLOSE;
    EXPECT_EQ(sawClose, c.sawClose);
    SIZE last{0, 0};
    bool initialised = false;
    for (UINT m : seen_.messages) initialised |= m == WM_INITDIALOG;
    ASSERT_TRUE(initialised);
    if (!seen_.sizes.empty()) last = seen_.sizes.back();
    EXPECT_EQ(last.cx, c.lastSize.cx);
    EXPECT_EQ(last.cy, c.lastSize.cy);
    EXPECT_FALSE(IsWindow(seen_.dialog));
    EXPECT_TRUE(IsWindowEnabled(frame_));
  }
}

TEST_P(HostedDialogTest, WmSizeLaysTheControlsOut) {
  EXPECT_EQ(Run({"resize 1000 700", "probe", "escape"}), IDCANCEL);
  ASSERT_TRUE(seen_.probed);
  ExpectRect(seen_.client, 0, 0, 984, 661, "client area");
  const int half = 984 / 2, height = 661;
  struct Where {
    int index;
    LONG x, y;
  } moved[] = {{0, half + 50, height - 30}, {2, half + 150, height - 30}, {3, half - 170, height - 28},
               {4, half - 100, height - 30}};
  for (const Where& w : moved) {
    const RECT& before = seen_.created[w.index];
    ExpectRect(seen_.laidOut[w.index], w.x, w.y, w.x + (before.right - before.left),
               w.y + (before.bottom - before.top), ("control " + std::to_string(kControls[w.index])).c_str());
  }
  ExpectRect(seen_.laidOut[1], seen_.created[1].left, seen_.created[1].top, seen_.created[1].left + 984 - 13,
             seen_.created[1].top + 661 - 48, "hosted control");
}

// The main window closed while the dialog runs: its owned dialog goes first, and the dialog's loop
// ends with it.
TEST_P(HostedDialogTest, ClosingTheOwnerEndsTheDialogFirst) {
  static std::vector<HWND>* destroyed = nullptr;
  std::vector<HWND> order;
  destroyed = &order;
  struct Local {
    static LRESULT CALLBACK Frame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
      // What is still there when the owner goes: the dialog must be gone by then.
      if (msg == WM_DESTROY && destroyed) destroyed->push_back(IsWindow(g_seen->dialog) ? g_seen->dialog : hwnd);
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    static void CloseOwner(HWND dialog, const std::string&, void*) {
      HWND owner = GetWindow(dialog, GW_OWNER);
      EnableWindow(owner, TRUE);  // as the host does before it closes its disabled main window
      SendMessageA(owner, WM_CLOSE, 0, 0);
    }
  };
  SetWindowLongPtrA(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Local::Frame));
  win32p::AddDialogAction("closeowner", &Local::CloseOwner, nullptr);
  Run({"closeowner", "enter"});
  win32p::RemoveDialogAction("closeowner", nullptr);
  destroyed = nullptr;
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_FALSE(IsWindow(seen_.dialog));
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], frame_) << "the dialog was still there when its owner went";
  bool dialogDestroyed = false;
  for (UINT m : seen_.messages) dialogDestroyed |= m == WM_DESTROY;
  EXPECT_TRUE(dialogDestroyed);
  EXPECT_EQ(console_.input.size(), 1u) << "the loop ended without reading on";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostedDialogTest, ::testing::ValuesIn(kBackEnds),
                         [](const ::testing::TestParamInfo<BackEnd>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(BackEnds, HostedDialogCaseTest, ::testing::ValuesIn(kBackEnds),
                         [](const ::testing::TestParamInfo<BackEnd>& info) { return std::string(info.param.name); });

}  // namespace

// The window table: classes, creation messages, parents and owners, geometry, destruction order,
// the message queue, and bad handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "windows.h"

namespace {

constexpr const char* kClass = "VornTestWindow";

// Every message that the test class receives, in order.
std::vector<std::pair<HWND, UINT>> g_log;
// Lets a test act inside the window procedure; returns true when it handled the message.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> g_hook;

LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.emplace_back(hwnd, msg);
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  LRESULT result = 0;
  if (g_hook) {
    auto hook = g_hook;  // the hook may replace itself
    if (hook(hwnd, msg, wParam, lParam, result)) return result;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TestProc;
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassExA(&wc), 0);
    g_log.clear();
    g_hook = nullptr;
  }
  void TearDown() override {
    g_hook = nullptr;
    for (HWND hwnd : created_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
  }

  HWND Create(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr,
              const char* text = "", LONG_PTR id = 0, void* param = nullptr) {
    HWND hwnd = CreateWindowExA(0, kClass, text, style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(id), nullptr, param);
    EXPECT_NE(hwnd, nullptr);
    created_.push_back(hwnd);
    return hwnd;
  }

  static RECT WindowRect(HWND hwnd) {
    RECT r{};
    EXPECT_TRUE(GetWindowRect(hwnd, &r));
    return r;
  }

  // The messages of the given kinds, in order.
  static std::vector<std::pair<HWND, UINT>> Logged(std::initializer_list<UINT> kinds) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const auto& entry : g_log) {
      for (UINT kind : kinds) {
        if (entry.second == kind) out.push_back(entry);
      }
    }
    return out;
  }

  std::vector<HWND> created_;
};

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

// --- Classes and creation --------------------------------------------------------------------

TEST_F(WindowTest, ClassNamesAreCaseInsensitiveAndUnique) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TestProc;
  wc.lpszClassName = "VORNTESTWINDOW";
  SetLastError(0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND hwnd = CreateWindowExA(0, "vorntestwindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  created_.push_back(hwnd);
  char name[64];
  EXPECT_EQ(GetClassNameA(hwnd, name, sizeof(name)), 14);
  EXPECT_STREQ(name, kClass);

  SetLastError(0);
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
}

TEST_F(WindowTest, CreationErrors) {
  SetLastError(0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  SetLastError(0);
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));

  SetLastError(0);
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1,
                            reinterpret_cast<HWND>(uintptr_t{0xBAD0}), nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, CreationSendsNcCreateThenCreateWithTheParameters) {
  int param = 0;
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, "Sizing", 0, &param);
  auto logged = Logged({WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE});
  ASSERT_GE(logged.size(), 3u);
  // A window that can be sized is asked for its tracking sizes first.
  EXPECT_EQ(g_log.front(), std::make_pair(hwnd, static_cast<UINT>(WM_GETMINMAXINFO)));
  logged = Logged({WM_NCCREATE, WM_CREATE});
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], std::make_pair(hwnd, static_cast<UINT>(WM_NCCREATE)));
  EXPECT_EQ(logged[1], std::make_pair(hwnd, static_cast<UINT>(WM_CREATE)));
  // A popup without a sizing border is not: WM_NCCREATE comes first.
  g_log.clear();
  HWND popup = Create(WS_POPUP, 0, 0, 50, 50);
  ASSERT_FALSE(g_log.empty());
  EXPECT_EQ(g_log.front(), std::make_pair(popup, static_cast<UINT>(WM_NCCREATE)));
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&param));

  char text[16];
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof(text)), 6);
  EXPECT_STREQ(text, "Sizing");
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(WindowTest, RefusedCreationGivesNullAndNoWindow) {
  HWND seen = nullptr;
  g_hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != WM_CREATE) return false;
    seen = hwnd;
    result = -1;
    return true;
  };
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(Logged({WM_DESTROY, WM_NCDESTROY}).size(), 2u);
}

// --- Parents and owners ----------------------------------------------------------------------

TEST_F(WindowTest, ParentsAndOwnersFollowWindowsRules) {
  HWND owner = Create(WS_OVERLAPPEDWINDOW, 100, 100, 800, 600);
  HWND popup = Create(WS_POPUP | WS_CAPTION, 0, 0, 300, 200, owner);
  HWND child = Create(WS_CHILD, 10, 10, 50, 20, popup, "", 42);
  HWND ownedByChild = Create(WS_POPUP, 0, 0, 10, 10, child);
  HWND ownedOverlapped = Create(WS_OVERLAPPED, 0, 0, 10, 10, owner);

  EXPECT_EQ(GetParent(popup), owner);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owner), nullptr);
  EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);

  EXPECT_EQ(GetParent(child), popup);
  EXPECT_EQ(GetWindow(child, GW_OWNER), nullptr);
  EXPECT_EQ(GetWindowLongPtrA(child, GWLP_ID), 42);
  EXPECT_TRUE(IsChild(popup, child));
  EXPECT_FALSE(IsChild(owner, popup));

  // An owner is always a top-level window.
  EXPECT_EQ(GetWindow(ownedByChild, GW_OWNER), popup);
  // A top-level window without WS_POPUP has an owner but no parent.
  EXPECT_EQ(GetWindow(ownedOverlapped, GW_OWNER), owner);
  EXPECT_EQ(GetParent(ownedOverlapped), nullptr);

  EXPECT_EQ(GetAncestor(child, GA_PARENT), popup);
  EXPECT_EQ(GetAncestor(child, GA_ROOT), popup);
  EXPECT_EQ(GetAncestor(child, GA_ROOTOWNER), owner);
  EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetParent(GetDesktopWindow()), nullptr);
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
  // The desktop as hWndParent makes an unowned window.
  EXPECT_EQ(GetWindow(Create(WS_POPUP, 0, 0, 1, 1, GetDesktopWindow()), GW_OWNER), nullptr);
}

TEST_F(WindowTest, ChildrenKeepCreationOrder) {
  HWND parent = Create(WS_POPUP, 0, 0, 100, 100);
  HWND a = Create(WS_CHILD, 0, 0, 1, 1, parent);
  HWND b = Create(WS_CHILD, 0, 0, 1, 1, parent);
  HWND c = Create(WS_CHILD, 0, 0, 1, 1, parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(a, GW_CHILD), nullptr);

  EXPECT_TRUE(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(GetWindow(parent, GW_CHILD), c);
  SetLastError(0);
  EXPECT_EQ(GetWindow(a, 99), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_GW_COMMAND));
}

// --- Geometry --------------------------------------------------------------------------------

TEST_F(WindowTest, SetWindowPosWithNoSizeMovesOnly) {
  HWND hwnd = Create(WS_POPUP, 100, 100, 800, 600);
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 300, 200, 5, 5, SWP_NOSIZE | SWP_NOZORDER));
  ExpectRect(WindowRect(hwnd), 300, 200, 1100, 800);
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 1, 1, 400, 300, SWP_NOMOVE | SWP_NOZORDER));
  ExpectRect(WindowRect(hwnd), 300, 200, 700, 500);
  EXPECT_TRUE(MoveWindow(hwnd, -10, -20, 30, 40, TRUE));
  ExpectRect(WindowRect(hwnd), -10, -20, 20, 20);
  EXPECT_FALSE(IsWindowVisible(hwnd)) << "SetWindowPos shows only with SWP_SHOWWINDOW";
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(WindowTest, WindowPosMessagesReportTheChange) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 100, 100);
  g_log.clear();
  SetWindowPos(hwnd, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto logged = Logged({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0].second, static_cast<UINT>(WM_WINDOWPOSCHANGING));
  EXPECT_EQ(logged[1].second, static_cast<UINT>(WM_WINDOWPOSCHANGED));
  EXPECT_EQ(logged[2].second, static_cast<UINT>(WM_MOVE)) << "no WM_SIZE without a new size";

  // A procedure may change the position while it changes.
  g_hook = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
    if (msg == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->x = 77;
    return false;
  };
  SetWindowPos(hwnd, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(hwnd).left, 77);
}

TEST_F(WindowTest, CentringOverTheOwnerAndOnTheScreen) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  ExpectRect(work, 0, 0, 1920, 1040);
  ExpectRect(WindowRect(GetDesktopWindow()), 0, 0, 1920, 1080);

  HWND owner = Create(WS_OVERLAPPEDWINDOW, 200, 150, 1001, 701);
  HWND dialog = Create(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 400, 300, owner);

  // The usual centring code of a dialog.
  RECT o = WindowRect(GetParent(dialog));
  RECT d = WindowRect(dialog);
  int x = o.left + ((o.right - o.left) - (d.right - d.left)) / 2;
  int y = o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2;
  ASSERT_TRUE(SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ExpectRect(WindowRect(dialog), 500, 350, 900, 650);

  // Centred on the screen.
  x = (GetSystemMetrics(SM_CXSCREEN) - 400) / 2;
  y = (GetSystemMetrics(SM_CYSCREEN) - 300) / 2;
  ASSERT_TRUE(SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ExpectRect(WindowRect(dialog), 760, 390, 1160, 690);
}

TEST_F(WindowTest, ClientAreaAndChildCoordinates) {
  RECT want{0, 0, 400, 300};
  ASSERT_TRUE(AdjustWindowRectEx(&want, WS_OVERLAPPEDWINDOW, FALSE, 0));
  EXPECT_LT(want.left, 0);
  EXPECT_LT(want.top, want.left) << "the caption is above the client area";
  HWND frame = Create(WS_OVERLAPPEDWINDOW, 100, 100, want.right - want.left, want.bottom - want.top);
  RECT client{};
  ASSERT_TRUE(GetClientRect(frame, &client));
  ExpectRect(client, 0, 0, 400, 300);

  HWND child = Create(WS_CHILD, 10, 20, 50, 30, frame);
  POINT origin{10, 20};
  ASSERT_TRUE(ClientToScreen(frame, &origin));
  RECT r = WindowRect(child);
  ExpectRect(r, origin.x, origin.y, origin.x + 50, origin.y + 30);
  EXPECT_EQ(origin.x, 100 - want.left + 10);
  EXPECT_EQ(origin.y, 100 - want.top + 20);
  POINT back = origin;
  ASSERT_TRUE(ScreenToClient(frame, &back));
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 20);

  // Moving the parent moves the child on the screen.
  SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(child).left, r.left - 100);
}

// --- State -----------------------------------------------------------------------------------

TEST_F(WindowTest, VisibilityEnablingAndActivation) {
  HWND frame = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame);
  EXPECT_FALSE(IsWindowVisible(child)) << "hidden parent";
  EXPECT_FALSE(ShowWindow(frame, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(frame, SW_SHOW));
  EXPECT_EQ(GetActiveWindow(), frame);

  HWND other = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, frame);
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(SetActiveWindow(frame), other);
  EXPECT_EQ(SetActiveWindow(child), frame) << "a child cannot become active";
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(SetActiveWindow(other), frame);
  DestroyWindow(other);
  EXPECT_EQ(GetActiveWindow(), frame) << "the owner of a destroyed active window takes over";

  EXPECT_TRUE(ShowWindow(frame, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_FALSE(ShowWindow(frame, SW_HIDE));

  EXPECT_TRUE(IsWindowEnabled(child));
  EXPECT_FALSE(EnableWindow(child, FALSE)) << "was enabled";
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE)) << "was disabled";
  EXPECT_EQ(Logged({WM_ENABLE}).size(), 2u);

  DestroyWindow(frame);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, TextAndWindowData) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  ASSERT_TRUE(SetWindowTextA(hwnd, "Hello"));
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 5);
  char small[4] = "xxx";
  EXPECT_EQ(GetWindowTextA(hwnd, small, sizeof(small)), 3);
  EXPECT_STREQ(small, "Hel");
  EXPECT_EQ(GetWindowTextA(hwnd, small, 0), 0);
  ASSERT_TRUE(SetWindowTextA(hwnd, nullptr));
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 0);

  EXPECT_EQ(SetWindowLongPtrA(hwnd, 0, 1234), 0);
  EXPECT_EQ(SetWindowLongPtrA(hwnd, sizeof(LONG_PTR), 5678), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 0), 1234);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, sizeof(LONG_PTR)), 5678);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, 2 * sizeof(LONG_PTR)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, -100), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
  HWND overlapped = Create(WS_OVERLAPPED, 0, 0, 10, 10);
  EXPECT_EQ(GetWindowLongPtrA(overlapped, GWL_STYLE) & WS_CAPTION,
            static_cast<LONG_PTR>(WS_CAPTION)) << "overlapped windows always have a caption";
}

TEST_F(WindowTest, SubclassingReplacesTheProcedure) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  static WNDPROC original;
  static int seen;
  seen = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) ++seen;
    return CallWindowProcA(original, h, m, w, l);
  };
  original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
  EXPECT_EQ(original, &TestProc);
  g_log.clear();
  SendMessageA(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Logged({WM_USER}).size(), 1u);
}

// --- Destruction -----------------------------------------------------------------------------

TEST_F(WindowTest, DestroyOrder) {
  HWND parent = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND child = Create(WS_CHILD, 0, 0, 10, 10, parent);
  HWND grandchild = Create(WS_CHILD, 0, 0, 5, 5, child);
  HWND owned = Create(WS_POPUP, 0, 0, 10, 10, parent);
  g_log.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  const std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY},       {owned, WM_NCDESTROY},      // owned windows go first
      {parent, WM_DESTROY},      {child, WM_DESTROY},        // then WM_DESTROY top down
      {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY},  // and WM_NCDESTROY bottom up
      {child, WM_NCDESTROY},     {parent, WM_NCDESTROY},
  };
  EXPECT_EQ(Logged({WM_DESTROY, WM_NCDESTROY}), expected);
  for (HWND hwnd : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, ProcedureMayDestroyItsOwnWindow) {
  g_hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != WM_USER && msg != WM_DESTROY) return false;
    DestroyWindow(hwnd);  // again from WM_DESTROY: harmless
    result = 7;
    return true;
  };
  HWND sent = Create(WS_POPUP, 0, 0, 10, 10);
  EXPECT_EQ(SendMessageA(sent, WM_USER, 0, 0), 7);
  EXPECT_FALSE(IsWindow(sent));

  HWND posted = Create(WS_POPUP, 0, 0, 10, 10);
  ASSERT_TRUE(PostMessageA(posted, WM_USER, 0, 0));
  ASSERT_TRUE(PostMessageA(posted, WM_USER, 0, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(posted));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "posted messages die with it";

  // A child that destroys its parent while handling a message.
  g_hook = nullptr;
  HWND parent = Create(WS_POPUP, 0, 0, 10, 10);
  HWND child = Create(WS_CHILD, 0, 0, 5, 5, parent);
  g_hook = [parent, child](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (hwnd == child && msg == WM_USER) DestroyWindow(parent);
    return false;
  };
  SendMessageA(child, WM_USER, 0, 0);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));

  // Destroyed while being created.
  g_hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg == WM_CREATE) DestroyWindow(hwnd);
    return false;
  };
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
}

TEST_F(WindowTest, CloseDestroysByDefault) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// --- Message queue ---------------------------------------------------------------------------

TEST_F(WindowTest, PostedMessagesComeInOrderThroughTheLoop) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  WPARAM got = 0;
  g_hook = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
    if (msg == WM_USER + 1) got = got * 10 + wParam + static_cast<WPARAM>(lParam);
    return false;
  };
  ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 2, 0));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 1, 2));

  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));

  PostQuitMessage(3);
  int dispatched = 0;
  BOOL r;
  while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    EXPECT_FALSE(TranslateMessage(&msg));
    DispatchMessageA(&msg);
    ++dispatched;
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(dispatched, 3) << "WM_QUIT comes after the posted messages";
  EXPECT_EQ(got, 123u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, KeyDownIsTranslatedIntoACharacter) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  MSG key{};
  key.hwnd = hwnd;
  key.message = WM_KEYDOWN;
  key.wParam = 'A';
  EXPECT_TRUE(TranslateMessage(&key));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
}

// --- Bad handles -----------------------------------------------------------------------------

TEST_F(WindowTest, BadHandlesFailWithInvalidWindowHandle) {
  HWND destroyed = Create(WS_POPUP, 0, 0, 10, 10);
  DestroyWindow(destroyed);
  RECT r;
  POINT pt{};
  char text[8];
  MSG msg;
  const std::vector<std::pair<const char*, std::function<bool(HWND)>>> calls = {
      {"GetWindowRect", [&](HWND h) { return !GetWindowRect(h, &r); }},
      {"GetClientRect", [&](HWND h) { return !GetClientRect(h, &r); }},
      {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 1, 1, 0); }},
      {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 1, 1, TRUE); }},
      {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
      {"SetWindowTextA", [](HWND h) { return !SetWindowTextA(h, "x"); }},
      {"GetWindowTextA", [&](HWND h) { return GetWindowTextA(h, text, sizeof(text)) == 0; }},
      {"GetWindowTextLengthA", [](HWND h) { return GetWindowTextLengthA(h) == 0; }},
      {"GetWindowLongPtrA", [](HWND h) { return GetWindowLongPtrA(h, GWL_STYLE) == 0; }},
      {"SetWindowLongPtrA", [](HWND h) { return SetWindowLongPtrA(h, GWLP_USERDATA, 1) == 0; }},
      {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
      {"GetWindow", [](HWND h) { return GetWindow(h, GW_OWNER) == nullptr; }},
      {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
      {"SendMessageA", [](HWND h) { return SendMessageA(h, WM_USER, 0, 0) == 0; }},
      {"PostMessageA", [](HWND h) { return !PostMessageA(h, WM_USER, 0, 0); }},
      {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE); }},
      {"IsWindowEnabled", [](HWND h) { return !IsWindowEnabled(h); }},
      {"IsWindowVisible", [](HWND h) { return !IsWindowVisible(h); }},
      {"SetActiveWindow", [](HWND h) { return SetActiveWindow(h) == nullptr; }},
      {"ClientToScreen", [&](HWND h) { return !ClientToScreen(h, &pt); }},
      {"GetClassNameA", [&](HWND h) { return GetClassNameA(h, text, sizeof(text)) == 0; }},
      {"GetMessageA", [&](HWND h) { return GetMessageA(&msg, h, 0, 0) == -1; }},
      {"PeekMessageA", [&](HWND h) { return !PeekMessageA(&msg, h, 0, 0, PM_REMOVE); }},
      {"CreateWindowExA (parent)",
       [](HWND h) {
         return CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr,
                                nullptr) == nullptr;
       }},
  };
  for (HWND bad : {destroyed, reinterpret_cast<HWND>(uintptr_t{0xBAD0}),
                   reinterpret_cast<HWND>(LONG_PTR{-7})}) {
    EXPECT_FALSE(IsWindow(bad));
    for (const auto& call : calls) {
      SetLastError(0);
      EXPECT_TRUE(call.second(bad)) << call.first;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << call.first;
    }
  }
}

}  // namespace

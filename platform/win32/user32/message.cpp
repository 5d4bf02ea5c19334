// Messages and the per-thread message queues.
#include "wintable.h"

using namespace wintable;

// Moves messages between callers, queues and window procedures. Sending calls the procedure
// through Send, while posting appends to the queue of the thread that owns the window, from which
// Retrieve serves both GetMessageA and PeekMessageA. The queues are guarded by the table mutex,
// and a waiting thread sleeps on the posted condition. A message loop retrieves a message, lets
// TranslateMessage post a WM_CHAR for a key press, and dispatches it.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    std::vector<HWND> targets;
    {
      Lock lock(T().mutex);
      targets = TopLevelWindows();
    }
    for (HWND target : targets) {
      // The list was copied under the lock, and an earlier target's procedure may have destroyed a
      // later one.
      if (Alive(target)) Send(target, Msg, wParam, lParam);
    }
    return 0;
  }
  return Send(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Lock lock(T().mutex);
  if (!hWnd) {
    Post(std::this_thread::get_id(), nullptr, Msg, wParam, lParam);
    return TRUE;
  }
  if (hWnd == HWND_BROADCAST) {
    for (HWND target : TopLevelWindows()) Post(Get(target)->thread, target, Msg, wParam, lParam);
    return TRUE;
  }
  Window* w = GetOrFail(hWnd);
  if (!w) return FALSE;
  // Messages for the desktop go to the caller's own queue.
  Post(w->desktop ? std::this_thread::get_id() : w->thread, hWnd, Msg, wParam, lParam);
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  Lock lock(T().mutex);
  Queue& q = T().queues[std::this_thread::get_id()];
  // Quitting is a flag and not a queued message, which lets Retrieve hold it back until no other
  // message matches. A second call before then replaces the exit code.
  q.quit = true;
  q.exitCode = nExitCode;
  T().posted.notify_all();
}

namespace {

bool InRange(UINT message, UINT first, UINT last) {
  // Bounds of 0 and 0 mean no filter.
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Takes the first message of the calling thread's queue that passes the filters; WM_QUIT comes
// when no other message does. The caller has validated the window filter.
bool Retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  Lock lock(T().mutex);
  const std::thread::id self = std::this_thread::get_id();
  for (;;) {
    // Uses find, since indexing would create an empty queue for a thread that only looks.
    auto qit = T().queues.find(self);
    if (qit != T().queues.end()) {
      Queue& q = qit->second;
      for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        // A filter of -1 takes only messages without a window, null takes all, and a window takes
        // its own and its descendants'.
        bool windowMatches = filter == reinterpret_cast<HWND>(LONG_PTR{-1})
                                 ? it->hwnd == nullptr
                                 : !filter || it->hwnd == filter || IsDescendant(filter, it->hwnd);
        if (!windowMatches || !InRange(it->message, first, last)) continue;
        *out = *it;
        if (remove) q.messages.erase(it);
        // Drops an idle thread's entry, but not while a quit is pending, as the flag lives in it.
        // q is invalid afterwards.
        if (q.messages.empty() && !q.quit) T().queues.erase(qit);
        return true;
      }
      // The window filter does not hold back WM_QUIT, but the message range does.
      if (q.quit && InRange(WM_QUIT, first, last)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.exitCode);
        out->time = MessageTime();
        if (remove) {
          q.quit = false;
          if (q.messages.empty()) T().queues.erase(qit);
        }
        return true;
      }
    }
    if (!wait) return false;
    // Releases the lock while asleep. The condition is shared by all queues, so a wake-up may be
    // for another thread and the loop searches again.
    T().posted.wait(lock);
  }
}

bool ValidFilter(HWND hWnd) {
  return !hWnd || hWnd == reinterpret_cast<HWND>(LONG_PTR{-1}) || IsWindow(hWnd);
}

}  // namespace

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Errors return -1, which is not FALSE, so a loop testing only for nonzero goes on.
    return -1;
  }
  if (!ValidFilter(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ValidFilter(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false)
             ? TRUE
             : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN: {
      // No shift state on the console: letters come out in lower case.
      WPARAM vk = lpMsg->wParam;
      WPARAM ch = 0;
      if (vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 'a';
      if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_BACK || vk == VK_TAB ||
          vk == VK_RETURN || vk == VK_ESCAPE) {
        ch = vk;
      }
      // Posted and not sent, so the character arrives through a later retrieval. Keys without a
      // character, such as the arrows, post nothing but still return TRUE.
      if (ch) PostMessageA(lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam);
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  return Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

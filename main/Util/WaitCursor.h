// A system cursor shown for the length of a long step and taken back on every path.
#pragma once

#include <windows.h>

class WaitCursor {
 public:
  // Loads the system cursor `cursorId` (IDC_WAIT, ...); shows it at once when `showNow` is set.
  WaitCursor(bool showNow, LPCSTR cursorId);
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // True when the cursor was set now; false without a cursor or while it is shown.
  bool Show();
  // True when the previous cursor was put back now; false while not shown.
  bool Restore();

 private:
  HCURSOR cursor;
  HCURSOR previous;
  bool shown;
};

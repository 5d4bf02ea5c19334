// The wait cursor of long steps.
#include "WaitCursor.h"

WaitCursor::WaitCursor(bool showNow, LPCSTR cursorId) : cursor(nullptr), previous(nullptr), shown(false) {
  cursor = LoadCursorA(nullptr, cursorId);
  if (cursor != nullptr && showNow) Show();
}

WaitCursor::~WaitCursor() {
  Restore();
  cursor = nullptr;
  previous = nullptr;
}

bool WaitCursor::Show() {
  if (cursor == nullptr || shown) return false;
  previous = SetCursor(cursor);
  shown = true;
  return true;
}

bool WaitCursor::Restore() {
  if (!shown) return false;
  if (previous != nullptr) SetCursor(previous);
  previous = nullptr;
  shown = false;
  return true;
}

// What the predefined control classes share. The window keeps a control's text
// (DefWindowProcA); what else a control keeps (check state, text limit and selection, items) lives
// in a state block that the first word of its window data points at, made on WM_NCCREATE and
// freed on WM_NCDESTROY.
#pragma once

#include <string>
#include <vector>

#include "dialogs.h"

namespace win32p {
namespace controls {

constexpr DWORD kDefaultEditLimit = 32767;
constexpr DWORD kSingleLineMaxLimit = 0x7FFFFFFE;
constexpr DWORD kMultiLineMaxLimit = 0xFFFFFFFF;

struct ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  DWORD limit = kDefaultEditLimit;
  DWORD selStart = 0;
  DWORD selEnd = 0;
  std::vector<std::string> items;
  int current = -1;
};

ControlState* StateOf(HWND hwnd);
// Makes or frees the state block around the default handling of creation and destruction.
bool Lifetime(HWND hwnd, UINT msg, LRESULT& result, WPARAM wParam, LPARAM lParam);
// Lifetime, then the state block: true with `result` when the message is answered already (it was
// Lifetime's, or the control has no state block and DefWindowProcA answered it).
bool Answered(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, ControlState*& state);
DWORD StyleOf(HWND hwnd);
// Sends the notification code to the control's parent in a WM_COMMAND.
void Notify(HWND control, WORD code);

// The window procedures of the classes.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace controls
}  // namespace win32p

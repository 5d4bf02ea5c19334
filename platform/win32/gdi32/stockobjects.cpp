// The stock brushes: fixed handles shared by the process, each with the colour it paints.
#include "lasterror.h"
#include "windows.h"

namespace {

struct StockBrush {
  COLORREF colour;
};

const StockBrush kStockBrushes[] = {
    {RGB(255, 255, 255)}, {RGB(192, 192, 192)}, {RGB(128, 128, 128)},
    {RGB(64, 64, 64)},    {RGB(0, 0, 0)},       {RGB(0, 0, 0)},  // the null brush paints nothing
};

}  // namespace

HGDIOBJ WINAPI GetStockObject(int i) {
  if (i < 0 || i >= static_cast<int>(sizeof kStockBrushes / sizeof kStockBrushes[0])) return nullptr;
  return reinterpret_cast<HGDIOBJ>(const_cast<StockBrush*>(&kStockBrushes[i]));
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  for (const StockBrush& brush : kStockBrushes) {
    if (reinterpret_cast<HGDIOBJ>(const_cast<StockBrush*>(&brush)) == ho) return TRUE;
  }
  return win32p::Fail(ERROR_INVALID_HANDLE, FALSE);
}

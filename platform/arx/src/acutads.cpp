// Printing on the command line.
#include <cstdarg>

#include "arxruntime.h"

int acutPrintf(const ACHAR* format, ...) {
  if (format == NULL) return -1;
  std::u16string text;
  va_list args;
  va_start(args, format);
  int n = arxi::FormatWide(text, format, args);
  va_end(args);
  // An empty or failed result prints nothing, but its count or error still reaches the caller.
  if (n > 0) arxi::Output(text);
  return n;
}

// Warning mode of the record-database library.
#include <windows.h>

#include "recbase.h"

namespace {
int g_warningMode = 1;
}

int rbsetwarningmode(int mode) {
  int previous = g_warningMode;
  g_warningMode = mode != 0 ? 1 : 0;
  return previous;
}

// A fresh folder for one benchmark run: the personality's registry and temporary folder go under
// it, so the person's own prefix stays untouched, and generated files go there too. Removed when
// the run ends.
#pragma once

#include <stdio.h>

#include "PrefixFolder.h"

class RunFolder : public PrefixFolder {
 public:
  // Prints the complaint on stderr when no folder can be made; the path is then empty.
  explicit RunFolder(const char* complaint) : PrefixFolder("vorn-bench") {
    if (path.empty()) fputs(complaint, stderr);
  }
};

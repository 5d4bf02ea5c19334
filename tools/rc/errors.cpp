// Mistakes in a script, reported as "file(line): error: what".
#include "vornrc.h"

namespace vornrc {

std::string CompileError::Message() const {
  return where_.file + "(" + std::to_string(where_.line) + "): error: " + what();
}

void Fail(const Location& where, const std::string& what) { throw CompileError(where, what); }

}  // namespace vornrc

// Feeds arbitrary bytes to the DXF reader. Whatever it accepts must write out as a file that it
// reads again to the same text: the reader never crashes, never accepts a value that the writer
// cannot write, and the writer never makes a file that the reader refuses.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dbinternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<AcDbDatabase> db(arxi::NewEmptyDatabase());
  std::string error;
  if (!arxi::ReadDxf(db.get(), std::string(reinterpret_cast<const char*>(data), size), error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string written, again;
  if (!arxi::WriteDxf(db.get(), 17, written, error)) std::abort();
  std::unique_ptr<AcDbDatabase> second(arxi::NewEmptyDatabase());
  if (!arxi::ReadDxf(second.get(), written, error)) std::abort();
  if (!arxi::WriteDxf(second.get(), 17, again, error) || again != written) std::abort();
  return 0;
}

// Feeds arbitrary bytes to the DXF reader. Whatever it accepts must write out as a file that it
// reads again to the same text: the reader never crashes, and the writer never makes a file
// that the reader refuses.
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
  const std::string written = arxi::WriteDxf(db.get(), 17);
  std::unique_ptr<AcDbDatabase> again(arxi::NewEmptyDatabase());
  if (!arxi::ReadDxf(again.get(), written, error)) std::abort();
  if (arxi::WriteDxf(again.get(), 17) != written) std::abort();
  return 0;
}

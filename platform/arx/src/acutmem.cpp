// The runtime's heap, over the C heap. A size that no allocator could give is refused here, so
// that it fails with NULL rather than ending the process.
#include <cerrno>
#include <cstdlib>

#include "acutmem.h"

namespace {
const size_t kLargest = size_t(1) << 40;
}

void* acad_malloc(size_t size) {
  if (size > kLargest) {
    errno = ENOMEM;
    return NULL;
  }
  return std::malloc(size ? size : 1);
}

void* acad_realloc(void* block, size_t size) {
  if (block == NULL) return acad_malloc(size);
  if (size == 0) {
    std::free(block);
    return NULL;
  }
  if (size > kLargest) {
    errno = ENOMEM;
    return NULL;
  }
  return std::realloc(block, size);
}

void acad_free(void* block) { std::free(block); }

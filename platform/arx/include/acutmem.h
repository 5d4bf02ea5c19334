// The runtime's heap. Blocks from acad_malloc and acad_realloc are freed with acad_free.
#pragma once

#include <stddef.h>

#include "adesk.h"

// NULL when the size cannot be had; a size of 0 gives a valid, empty block.
ACBASE_PORT void* acad_malloc(size_t size);
// NULL block: as acad_malloc. Size 0: frees the block and returns NULL. On failure returns NULL
// and the old block stays valid.
ACBASE_PORT void* acad_realloc(void* block, size_t size);
// NULL does nothing.
ACBASE_PORT void acad_free(void* block);

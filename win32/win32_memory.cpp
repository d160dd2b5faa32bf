#include <malloc.h>

#include "core/memory.h"

void ReleaseFreedMemory() {
  // The C runtime's heap gives its free blocks back to the system.
  _heapmin();
}

void ReleaseReadOnlyData(const void*, std::size_t) {
  // The system trims a program's working set by itself when memory is short.
}

#include <malloc.h>

#include "platform/memory.h"

void ReleaseFreedMemory() {
  // The C runtime's heap gives its free blocks back to the system.
  _heapmin();
}

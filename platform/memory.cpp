/*
 * Trims glibc's malloc heap with malloc_trim; elsewhere it does nothing.
 */
#include "platform/memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ReleaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

#pragma once

#include <cstddef>

#include "core/artwork.h"

// Gives the heap's free memory back to the system where the C library can, so that what
// start-up used and freed (decoding the artwork, loading fonts) stops counting as the
// process's own. Costs a walk over the heap: call it once, not per tick.
void ReleaseFreedMemory();

// Read-only data of the program that has been copied out and is not read again (the
// artwork's pixels): its pages stop counting as resident. Read again, they come back from
// the program's file.
void ReleaseReadOnlyData(const void* data, std::size_t bytes);

// Both of the above for what the saver no longer needs once its picture is on the screen.
inline void ReleaseStartupMemory() {
  ReleaseFreedMemory();
  ReleaseReadOnlyData(ArtworkPixels, ArtworkBytes());
}

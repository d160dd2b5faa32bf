#pragma once

// Gives the heap's free memory back to the system where the C library can, so that what
// start-up used and freed (decoding the artwork, loading fonts) stops counting as the
// process's own. Costs a walk over the heap: call it once, not per tick.
void ReleaseFreedMemory();

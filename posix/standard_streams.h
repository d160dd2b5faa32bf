#pragma once

// Hosts such as xautolock start their locker with standard output and error closed. The
// next file opened would then take descriptor 1 or 2, and every warning written "to
// standard error" would land in it: open each closed one of 0, 1 and 2 on /dev/null first.
void OpenClosedStandardStreams();

// Resource numbers of the program's own resources, shared by its resource script and the
// test that reads them back from dualclock.scr.
#pragma once

// The number screen savers give their icon; the screen saver settings show that one.
#define IDI_DUALCLOCK 100
// The settings list a saver by this string, and by its file name when it is missing.
#define IDS_DESCRIPTION 1

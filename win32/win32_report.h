#pragma once

#include <string>
#include <string_view>

#include "win32/win32_mode.h"

// A .scr has no console. What the user started (the dialog, the help) says a failure in a
// message box; the saver and the preview, started by the system, raise none (a box over a
// locked or idle screen helps nobody) and say it by their status alone.
bool ReportsInBox(WindowsRequest::Kind kind);

// One line, "dualclock: what", on standard error where there is one (a console, a test),
// and the same line in a message box when inBox.
void Report(const std::string& what, bool inBox);

// What --help shows: the switches, where the files live, the exit statuses.
std::string WindowsHelpText();

// The help in a message box; touches no file.
void ShowHelp();

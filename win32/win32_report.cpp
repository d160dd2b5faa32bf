/*
 * Says failures and help for the Windows program: ReportsInBox decides from the request whether a
 * failure also gets a message box, Report writes the line to standard error when a handle exists
 * and then to a box, and ShowHelp puts the help text in a box.
 */
#include "win32/win32_report.h"

#include <windows.h>

#include "win32/win32_text.h"

namespace {

// The title of every message box here.
constexpr wchar_t Title[] = L"dualclock";

}  // namespace

// Only the dialog and the help, which the user starts, answer true.
bool ReportsInBox(WindowsRequest::Kind kind) {
  switch (kind) {
    case WindowsRequest::Kind::Settings:
    case WindowsRequest::Kind::Help:
      return true;
    case WindowsRequest::Kind::Saver:
    case WindowsRequest::Kind::Preview:
    case WindowsRequest::Kind::None:
      break;
  }
  return false;
}

void Report(const std::string& what, bool inBox) {
  const std::string line = "dualclock: " + what;
  // A process without a standard error handle gets null or an invalid handle; both skip the write,
  // whose result is not checked.
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) {
    const std::string withEnd = line + "\n";
    DWORD written = 0;
    ::WriteFile(err, withEnd.data(), static_cast<DWORD>(withEnd.size()), &written, nullptr);
  }
  if (inBox) {
    ::MessageBoxW(nullptr, Widen(line).c_str(), Title, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
}

// Tabs inside the raw string indent the switches' descriptions.
std::string WindowsHelpText() {
  return R"(Usage: dualclock.scr /S | /C[:HWND] | /P HWND | --help

A full-screen screen saver: one picture with two analog clocks under a caption:
LOCAL, Windows' clock shifted by a whole number of hours, and UTC, Coordinated
Universal Time unless an hour offset is set for it.

/S	run the saver full screen until a key is pressed or, after the first
	couple of seconds, the mouse moves over the picture
/C, /C:HWND, none	open the settings dialog: the caption and the two
	offsets
/P HWND	show the saver small in another program's window HWND
--help	show this help

Files, named after the program with its extension replaced by "in1":
NAME.in1	the lock file, present while an instance runs
NAME.in1.ini	the settings: caption, LOCAL offset, UTC offset
They live beside the program when no other ordinary account can write its
folder, else in %APPDATA%\dualclock.

Exit status: 0 normal end, also when another instance holds the lock;
1 the files or the windows cannot be made, or /P names no window to show in.)";
}

// The text is widened from UTF-8 for the wide-character message box.
void ShowHelp() {
  ::MessageBoxW(nullptr, Widen(WindowsHelpText()).c_str(), Title,
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

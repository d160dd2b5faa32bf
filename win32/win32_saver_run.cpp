#include "win32/win32_saver_run.h"

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "artwork/artwork_loader.h"
#include "core/hauptwin.h"
#include "core/opdate.h"
#include "core/settings_file.h"
#include "win32/win32_clock.h"
#include "win32/win32_presentation.h"
#include "win32/win32_report.h"

namespace {

// For the end-to-end tests only: wine's clock cannot be frozen from outside, so they name
// the moment (seconds since 1970) the saver's clock stands at.
std::optional<long long> g_testEpoch;
ClockReading TestClock() {
  return WindowsReadingAt(*g_testEpoch, 0);
}

}  // namespace

int RunWin32Saver(const std::string& settingsFile, unsigned long long preview) {
  SetClockSource(&WindowsClockReading);
  if (const char* epoch = std::getenv("DUALCLOCK_TEST_EPOCH"); epoch != nullptr && *epoch) {
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    if (*end == '\0') {
      g_testEpoch = value;
      SetClockSource(&TestClock);
    }
  }
  HWND host = reinterpret_cast<HWND>(static_cast<UINT_PTR>(preview));
  std::string error;
  std::unique_ptr<Win32Presentation> screen = Win32Presentation::Create(host, &error);
  if (!screen) {
    Report(error, false);  // the saver and the preview raise no box
    return 1;
  }
  THauptwin window(*screen, ReadSettingsFile(settingsFile), LoadArtworkFor);
  screen->Show();
  return screen->Run();
}

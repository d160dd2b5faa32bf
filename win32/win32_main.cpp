// The Windows program's entry: where the files live, the lock, and what the host asked.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/base_path.h"
#include "core/executable_path.h"
#include "core/lock_file.h"
#include "win32/win32_files.h"
#include "win32/win32_folders.h"
#include "win32/win32_mode.h"
#include "win32/win32_presentation.h"
#include "win32/win32_report.h"
#include "win32/win32_saver_run.h"
#include "win32/win32_screenconfig.h"
#include "win32/win32_text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::vector<std::string> arguments = CommandLineArguments();
  const WindowsRequest request = SelectWindowsMode(std::vector<std::string_view>(
      arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
  const bool inBox = ReportsInBox(request.kind);

  // Before anything else, and touching no file: the help, and a preview with nothing to
  // draw into, which ends at once.
  if (request.kind == WindowsRequest::Kind::Help) {
    ShowHelp();
    return 0;
  }
  if (request.kind == WindowsRequest::Kind::Preview &&
      !CanHoldPreview(reinterpret_cast<HWND>(static_cast<UINT_PTR>(request.window)))) {
    return 1;
  }
  const std::string executable =
      ExecutablePath(arguments.empty() ? nullptr : arguments.front().c_str());
  const FilePlacement placed = PlaceFiles(executable, UserDataFolder());
  if (placed.basePath.empty()) {
    Report(placed.error, inBox);
    return 1;
  }

  // A preview runs beside the saver and the dialog, holding no lock.
  if (request.kind == WindowsRequest::Kind::Preview) {
    return RunWin32Saver(SettingsFileName(placed.basePath), request.window);
  }

  InstanceLock lock;
  switch (lock.Acquire(placed.basePath)) {
    case InstanceLock::Result::HeldByOther:
      return 0;
    case InstanceLock::Result::Error:
      Report("cannot create lock file " + placed.basePath + ": " + lock.ErrorText(), inBox);
      return 1;
    case InstanceLock::Result::Acquired:
      break;
  }

  switch (request.kind) {
    case WindowsRequest::Kind::Settings:
      RunSettingsDialog(SettingsFileName(placed.basePath), request.window);
      return 0;
    case WindowsRequest::Kind::Saver:
      return RunWin32Saver(SettingsFileName(placed.basePath), 0);
    case WindowsRequest::Kind::Preview:
    case WindowsRequest::Kind::Help:
    case WindowsRequest::Kind::None:
      break;
  }
  return 0;
}

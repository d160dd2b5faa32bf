#include "app/entry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/display.h"
#include "app/help.h"
#include "app/saver_run.h"
#include "core/base_path.h"
#include "core/executable_path.h"
#include "core/lock_file.h"
#include "core/settings_file.h"
#include "posix/lock_guardian.h"
#include "posix/shutdown_watchdog.h"
#include "posix/standard_streams.h"
#include "posix/termination.h"
#include "posix/user_folder.h"

namespace {

// How long connecting to the display may take before the start counts as failed.
constexpr unsigned ConnectSeconds = 5;

// The lock held for this run, so that every way out can still remove it.
InstanceLock* g_lock = nullptr;

// The toolkit ends the process with exit(1) when the display goes away (the X server or the
// Wayland compositor died): the lock goes with it.
void ReleaseLockAtExit() {
  ReleaseRunLock();
}

[[noreturn]] void OnTerminate() {
  std::string what = "unexpected error";
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what += std::string(": ") + e.what();
    } catch (...) {
    }
  }
  Report(what);
  ReleaseRunLock();
  std::_Exit(1);
}

// A termination during a slow save must not leave the half-made new file beside the old.
const char* AbandonSave() noexcept {
  return AbandonSaveInProgress()
             ? "dualclock: ended during a save of the settings; the new settings were not saved\n"
             : nullptr;
}

// Only what a person asked for on standard output; a write that fails is said, not hidden.
int Answer(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    Report(std::string("cannot write to standard output: ") + std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

void Report(const std::string& what) {
  std::fprintf(stderr, "dualclock: %s\n", what.c_str());
}

void ReleaseRunLock() {
  if (g_lock != nullptr) g_lock->Release();
  g_lock = nullptr;
}

int RunEntry(int argc, char** argv, const EntryRoom& room) {
  OpenClosedStandardStreams();
  const Request request =
      ReadCommandLine(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc),
                      std::getenv("XSCREENSAVER_WINDOW"));
  // The toolkit sees no argument: the command line has been read, and a host's switches
  // are not the toolkit's.
  char* programName = argc > 0 ? argv[0] : nullptr;
  char fallbackName[] = "dualclock";
  char* toolkitArgv[] = {programName != nullptr ? programName : fallbackName, nullptr};
  int toolkitArgc = 1;

  if (request.action == Request::Action::Version) {
    return Answer("dualclock " DUALCLOCK_VERSION "\n");
  }
  if (request.action == Request::Action::BadWindowId) {
    Report("--window-id needs a window id, decimal or 0x hex");
    return 1;
  }
  if (request.action == Request::Action::BadSwitch) {
    Report(request.problem);
    return 1;
  }
  InstallTerminationHandlers();
  const std::string executable =
      room.executable != nullptr ? room.executable(programName) : ExecutablePath(programName);
  // An installed copy keeps its files with the user even when root could write beside it:
  // the package manager would leave them behind.
  const std::string folder = FolderOf(executable);
  const bool besideExecutable =
      !IsSystemFolder(folder, DUALCLOCK_INSTALL_PREFIX) && FolderIsWritableAndNotShared(folder);
  const std::string userFolder = besideExecutable ? std::string() : UserConfigFolder();
  BasePath = PlaceBasePath(MakeBasePath(executable), besideExecutable, userFolder);
  // Asking for help touches no file and no folder.
  if (request.action == Request::Action::Help) {
    return Answer(HelpText(executable.substr(executable.rfind('/') + 1), BasePath));
  }
  if (room.handOver != nullptr) room.handOver(request, executable, argv);

  // A host starts one instance per monitor at once and takes any early exit for a crash:
  // hosted, no lock is taken. It ends on the host's signal by that signal, as the host's
  // own display modes do, also when the server stops answering and the deadline ends it.
  if (request.action == Request::Action::Hosted) {
    PrepareShutdownWatchdog(std::string(), 4, true);
    ArmStartDeadline(ConnectSeconds);
    const int status =
        TerminationRequested()
            ? 0
            : RunHosted(BasePath.empty() ? std::string() : SettingsFileName(BasePath), request.host,
                        request.window);
    DisarmShutdownWatchdog();
    if (status == 0 && TerminationRequested()) EndByTerminationSignal();
    return status;
  }
  if (BasePath.empty()) {
    Report(
        "no place for the lock and settings files: no home folder, and the program's"
        " folder is shared or the system's");
    return 1;
  }
  if (std::string reason; !userFolder.empty() && !MakeFolder(userFolder, &reason)) {
    Report("cannot create folder " + userFolder + ": " + reason);
    return 1;
  }

  InstanceLock lock;
  switch (lock.Acquire(BasePath)) {
    case InstanceLock::Result::HeldByOther:
      return 0;
    case InstanceLock::Result::Error:
      Report("cannot create lock file " + BasePath + ": " + lock.ErrorText());
      return 1;
    case InstanceLock::Result::Acquired:
      break;
  }
  g_lock = &lock;
  // Before the toolkit starts any thread.
  LockGuardian guardian;
  guardian.Start(BasePath);
  std::atexit(ReleaseLockAtExit);
  std::set_terminate(OnTerminate);
  PrepareShutdownWatchdog(BasePath, 4);
  SetDeadlineCleanup(AbandonSave);

  int status = 0;
  const bool window =
      request.action == Request::Action::Saver || request.action == Request::Action::Settings;
  if (window && !TerminationRequested()) {
    ArmStartDeadline(ConnectSeconds);
    if (const std::string problem = DisplayProblem(room.takesCheckedX); !problem.empty()) {
      DisarmStartDeadline();
      Report(problem);
      status = 1;
    } else {
      SayWhenTheSettingsAreNotOurs(SettingsFileName(BasePath));
      status = room.runWindow(request.action, SettingsFileName(BasePath), toolkitArgc, toolkitArgv);
      DropCheckedX();
    }
  }
  DisarmShutdownWatchdog();

  g_lock = nullptr;
  const bool released = lock.Release();
  guardian.Dismiss();
  if (!released) {
    Report("cannot remove lock file " + BasePath + ": " + lock.ErrorText());
    return 1;
  }
  return status;
}

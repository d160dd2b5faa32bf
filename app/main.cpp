#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base_path.h"
#include "app/mode.h"
#include "dialog/screenconfig.h"
#include "platform/executable_path.h"
#include "platform/lock_file.h"
#include "platform/termination.h"
#include "platform/user_folder.h"
#include "saver/hauptwin.h"

namespace {

// The lock held for this run, so that a fatal platform error can still remove it.
LockFile* g_lock = nullptr;

void ReportIoError(const char* action, const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "dualclock: cannot %s lock file %s: %s\n", action, path.c_str(),
               reason.c_str());
}

// Qt ends the process on a fatal error (no display, for one); the lock file goes first.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "dualclock: %s\n", qPrintable(message));
  if (type == QtFatalMsg) {
    if (g_lock != nullptr) g_lock->Release();
    std::_Exit(1);
  }
}

int RunWindow(Mode mode, const std::string& settingsFile, int& argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationDisplayName(QString());
  std::unique_ptr<QWidget> window;
  if (mode == Mode::ShowSaver) {
    window = std::make_unique<THauptwin>(settingsFile);
  } else {
    window = std::make_unique<Tscreenconfig>(settingsFile);
  }
  TerminationNotifier termination(&app);
  QObject::connect(&termination, &TerminationNotifier::terminationRequested, window.get(),
                   [&window] { window->close(); });
  window->show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  InstallTerminationHandlers();
  const std::string executable = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  const bool besideExecutable = FolderIsWritable(FolderOf(executable));
  const std::string userFolder = besideExecutable ? std::string() : UserConfigFolder();
  BasePath = PlaceBasePath(MakeBasePath(executable), besideExecutable, userFolder);
  if (std::string reason; !userFolder.empty() && !MakeFolder(userFolder, &reason)) {
    ReportIoError("create", BasePath, reason);
    return 1;
  }

  LockFile lock;
  switch (lock.Acquire(BasePath)) {
    case LockFile::Result::HeldByOther:
      return 0;
    case LockFile::Result::Error:
      ReportIoError("create", BasePath, lock.ErrorText());
      return 1;
    case LockFile::Result::Acquired:
      break;
  }
  g_lock = &lock;
  qInstallMessageHandler(OnQtMessage);

  const Mode mode = SelectMode(argc > 1 ? argv[1] : "");
  if (mode != Mode::None && !TerminationRequested())
    RunWindow(mode, SettingsFileName(BasePath), argc, argv);

  qInstallMessageHandler(nullptr);
  g_lock = nullptr;
  if (!lock.Release()) {
    ReportIoError("remove", BasePath, lock.ErrorText());
    return 1;
  }
  return 0;
}

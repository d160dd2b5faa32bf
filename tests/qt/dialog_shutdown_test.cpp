// Whichever way the dialog closes, the program has decided to end: from then on a toolkit
// that stalls its shutdown (a Wayland event thread that never lets go) must not keep the
// process alive holding the lock. The watchdog is armed with a deadline far off, so
// that only its state is checked, then disarmed.
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <functional>

#include "posix/shutdown_watchdog.h"
#include "posix/termination.h"
#include "qt/screenconfig.h"
#include "qt/termination_notifier.h"
#include "tests/qt/dialog_fixture.h"

namespace {

class DialogShutdownTest : public DialogTest {};

TEST_F(DialogShutdownTest, EveryWayOfClosingArmsTheWatchdog) {
  InstallTerminationHandlers();
  const struct {
    const char* way;
    std::function<void(Tscreenconfig&)> close;
  } cases[] = {
      {"Escape", [](Tscreenconfig& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"Abbruch",
       [](Tscreenconfig& d) { QTest::mouseClick(Button(d, "Button2"), Qt::LeftButton); }},
      {"Enter", [](Tscreenconfig& d) { QTest::keyClick(&d, Qt::Key_Return); }},
      {"OK", [](Tscreenconfig& d) { QTest::mouseClick(Button(d, "btnOK"), Qt::LeftButton); }},
      {"close box", [](Tscreenconfig& d) { d.close(); }},
      {"signal", [](Tscreenconfig&) { ::raise(SIGTERM); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    auto dialog = OpenDialog();
    ArmShutdownWatchdogOnClose(dialog.get());
    PrepareShutdownWatchdog(dir_.filePath("dualclock.in1").toStdString(), 600);
    ASSERT_FALSE(ShutdownWatchdogArmed());
    c.close(*dialog);
    EXPECT_TRUE(ShutdownWatchdogArmed());
    DisarmShutdownWatchdog();
  }
}

}  // namespace

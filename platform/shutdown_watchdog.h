#pragma once

#include <string>

class QObject;

// Once the program has decided to end (its window closed, or a termination signal came),
// nothing the window system does may keep it alive holding the lock: a display that stops
// answering leaves the toolkit waiting for a reply forever. Armed at that moment, the
// watchdog removes the lock file and ends the process with status 1 when the orderly end
// has not come within the time.

// Names the lock file to remove and the time allowed; before this, arming does nothing.
void PrepareShutdownWatchdog(const std::string& lockPath, unsigned seconds);

// Starts the countdown; later calls do not extend it. Safe in a signal handler.
void ArmShutdownWatchdog() noexcept;

// The orderly end is through the toolkit: the caller removes the lock itself. Arming does
// nothing from then on.
void DisarmShutdownWatchdog() noexcept;

// Arms the watchdog when `window` receives its close event.
void ArmShutdownWatchdogOnClose(QObject* window);

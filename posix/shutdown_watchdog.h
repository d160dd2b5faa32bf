#pragma once

#include <string>

// Once the program has decided to end (its window closed, or a termination signal came),
// nothing the window system does may keep it alive holding the lock: a display that stops
// answering leaves the toolkit waiting for a reply forever. Armed at that moment, the
// watchdog removes the lock file and ends the process with status 1 when the orderly end
// has not come within the time.

// Names the lock file to remove (empty: none) and the time allowed; before this, arming
// does nothing. `endBySignal`: after a termination signal the deadline ends the process by
// that signal instead of status 1, as a host expects of its display modes.
void PrepareShutdownWatchdog(const std::string& lockPath, unsigned seconds,
                             bool endBySignal = false);

// Starts the countdown; later calls do not extend it. `signal`, when not 0, is the
// termination signal that asked for the end. Safe in a signal handler.
void ArmShutdownWatchdog(int terminationSignal = 0) noexcept;

// Called by a deadline, in the signal handler, before it ends the process: removes what
// must not outlive it and returns the line to say instead of the usual one, or null.
using DeadlineCleanup = const char* (*)() noexcept;
void SetDeadlineCleanup(DeadlineCleanup cleanup) noexcept;

// A display that accepts the connection and never answers would hold the start, and the
// lock, for ever: from this call until DisarmStartDeadline the same deadline ends the
// process with a line saying so. Only after PrepareShutdownWatchdog; a termination signal
// meanwhile arms the shutdown deadline, the earlier of the two holding.
void ArmStartDeadline(unsigned seconds);
void DisarmStartDeadline() noexcept;

// True from arming until disarmed: the end has been decided and the deadline runs.
bool ShutdownWatchdogArmed() noexcept;

// The orderly end is through the toolkit: the caller removes the lock itself. Arming does
// nothing from then on.
void DisarmShutdownWatchdog() noexcept;

// Ends the process by `signal` with its default action (status 1 should that not end it).
// Safe in a signal handler.
[[noreturn]] void EndBySignal(int number) noexcept;

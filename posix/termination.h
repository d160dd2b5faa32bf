#pragma once

// SIGTERM, SIGINT and SIGHUP must end the program in an orderly way (lock file removed,
// exit code 0) instead of killing it: screen-saver hosts stop a saver with SIGTERM.
void InstallTerminationHandlers();
bool TerminationRequested();
// The first termination signal that came; 0 before one came.
int TerminationSignal();

// Ends the process by the termination signal that came, as its default action would: a
// host tells a display mode that ended on its signal from one that failed.
[[noreturn]] void EndByTerminationSignal();

// Readable once a termination was requested, for a loop of its own to wait on; -1 when
// there is none. Read it empty after waking.
int TerminationFd();

// Empties the descriptor after a wake-up, so that it reads as idle again.
void DrainTerminationFd();

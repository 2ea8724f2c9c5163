// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ctrl+C and termination for the command-line tool: the first SIGINT,
// SIGTERM or SIGHUP (on Windows Ctrl+C, Ctrl+Break or a closed console) only
// notes itself and says so on stderr; the running operation stops at its next
// block and the tool reports what was done. A second one ends at once.
namespace tavro::cli {

// Installs the handlers; SIGPIPE is ignored, so a closed pipe is a write error.
void InstallStopHandlers();

// The signal that asked to stop (SIGINT 2, SIGTERM 15, SIGHUP 1), 0 if none.
int StopSignal();

// The exit status for a stop by that signal: 128 + signal.
inline int StopExitStatus(int signal) { return 128 + signal; }

// Called once the tool has finished, so a console being closed on Windows
// may let the process end.
void StopHandlersDone();

}  // namespace tavro::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stop requests to a command-line program: the first SIGINT, SIGTERM or
// SIGHUP (on Windows Ctrl+C, Ctrl+Break or a closed console) only notes its
// signal and writes a notice to stderr; a second one ends the process at
// once with status 128 + signal (StopSignalsPosix.cpp, StopSignalsWin.cpp).
namespace tavro::platform {

// Installs the handlers; notice must stay valid. On POSIX systems SIGPIPE is
// ignored, so a closed pipe is a write error, and a signal ignored by whoever
// started the program (nohup) stays ignored.
void InstallStopHandlers(const char* notice);

// The signal that asked to stop (SIGINT 2, SIGTERM 15, SIGHUP 1), 0 if none.
int StopSignal();

// The program has finished: a console being closed on Windows, which waits
// for this, may let the process end.
void StopHandlersDone();

}  // namespace tavro::platform

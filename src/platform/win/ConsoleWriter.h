// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows the UTF-8 bytes that stdout and stderr write to a console as wide
// characters (WriteConsoleW), whatever the console's code page, which stays
// as the user set it. Every stdio call keeps writing bytes: a stream that is
// a console gets a pipe in its place, and a thread turns what arrives into
// UTF-16 for the console. A file or a pipe gets the bytes unchanged.
#include <cstdio>

#include "platform/win/WinApi.h"

namespace tavro::platform::win {

// Puts the pipe in place of each of stdout and stderr that is a console
// (one pipe for both, so their lines keep their order); at exit everything
// written is shown and the streams get their console back. Once only.
void RouteConsoleStreams();

// The console behind fd (1 or 2) when it is routed, else nullptr.
HANDLE RoutedConsole(int fd);

// Flushes stdout and stderr and waits, bounded, until the console shows
// all of it (before a question is answered).
void DrainConsole();

}  // namespace tavro::platform::win

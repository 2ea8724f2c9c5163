// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Included first into every file that is built against wxWidgets for
// Windows (the compiler's -include, set in src/CMakeLists.txt). The
// toolkit-free layers name their flags and messages as Windows does (MB_OK,
// DT_LEFT, VK_F1, MessageBox ...) with the same values; <windows.h> makes
// those names macros, which would rewrite the layers' own declarations.
// Windows' header comes in here once, and these names are its macros no more:
// code then reaches the layers' constants, which carry the same values.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

// POSIX setenv over the Windows C runtime, for the start-up code that sets
// the toolkit's environment before it starts.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value);
}

#undef DLGC_WANTALLKEYS
#undef DT_BOTTOM
#undef DT_CALCRECT
#undef DT_CENTER
#undef DT_END_ELLIPSIS
#undef DT_EXPANDTABS
#undef DT_LEFT
#undef DT_NOCLIP
#undef DT_NOPREFIX
#undef DT_RIGHT
#undef DT_SINGLELINE
#undef DT_TOP
#undef DT_VCENTER
#undef DT_WORDBREAK
#undef DrawText
#undef SE_ERR_ACCESSDENIED
#undef SE_ERR_ASSOCINCOMPLETE
#undef SE_ERR_DDEBUSY
#undef SE_ERR_DDEFAIL
#undef SE_ERR_DDETIMEOUT
#undef SE_ERR_DLLNOTFOUND
#undef SE_ERR_FNF
#undef SE_ERR_NOASSOC
#undef SE_ERR_OOM
#undef SE_ERR_PNF
#undef SE_ERR_SHARE
#undef SS_CENTER
#undef SS_CENTERIMAGE
#undef SS_LEFT
#undef SS_NOTIFY
#undef SS_RIGHT
#undef SW_SHOW
#undef TextOut

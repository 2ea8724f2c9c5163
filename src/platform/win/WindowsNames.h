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
#undef IDCANCEL
#undef IDNO
#undef IDOK
#undef IDYES
#undef MB_ICONERROR
#undef MB_ICONEXCLAMATION
#undef MB_ICONINFORMATION
#undef MB_ICONQUESTION
#undef MB_ICONWARNING
#undef MB_OK
#undef MB_OKCANCEL
#undef MB_YESNO
#undef MK_CONTROL
#undef MK_LBUTTON
#undef MK_MBUTTON
#undef MK_RBUTTON
#undef MK_SHIFT
#undef MessageBox
#undef SB_BOTTOM
#undef SB_ENDSCROLL
#undef SB_LINEDOWN
#undef SB_LINEUP
#undef SB_PAGEDOWN
#undef SB_PAGEUP
#undef SB_THUMBPOSITION
#undef SB_THUMBTRACK
#undef SB_TOP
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
#undef VK_BACK
#undef VK_CONTROL
#undef VK_DELETE
#undef VK_DOWN
#undef VK_END
#undef VK_ESCAPE
#undef VK_F1
#undef VK_F10
#undef VK_F11
#undef VK_F12
#undef VK_F2
#undef VK_F3
#undef VK_F4
#undef VK_F5
#undef VK_F6
#undef VK_F7
#undef VK_F8
#undef VK_F9
#undef VK_HOME
#undef VK_INSERT
#undef VK_LEFT
#undef VK_MENU
#undef VK_NEXT
#undef VK_PRIOR
#undef VK_RETURN
#undef VK_RIGHT
#undef VK_SHIFT
#undef VK_SPACE
#undef VK_TAB
#undef VK_UP
#undef WM_LBUTTONDBLCLK
#undef WM_LBUTTONDOWN
#undef WM_LBUTTONUP
#undef WM_MBUTTONDBLCLK
#undef WM_MBUTTONDOWN
#undef WM_MBUTTONUP
#undef WM_MOUSEMOVE
#undef WM_RBUTTONDBLCLK
#undef WM_RBUTTONDOWN
#undef WM_RBUTTONUP

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows API as the platform's own Windows files use it: the lean
// header (no sockets, shell or common dialogs unless a file asks for them),
// and no min/max macros over std::min and std::max.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

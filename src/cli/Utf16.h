// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tavro::cli {

// UTF-16 to UTF-8, for showing the device's strings.
std::string Narrow16(const char16_t* s);

}  // namespace tavro::cli

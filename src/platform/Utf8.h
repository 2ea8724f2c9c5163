// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 checks for text that may be bytes: file names on Linux are any
// bytes but "/" and NUL, and the toolkit takes only valid UTF-8 (it turns
// anything else into an empty string).
#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::platform {

// Length of the well-formed sequence that starts at s[i] (1 to 4), 0 when
// s[i] does not start one.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i);

// True when s is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// s with every byte that is not part of a well-formed sequence replaced by
// U+FFFD, for showing; s itself when it is valid.
std::string ShowableUtf8(std::string_view s);

}  // namespace tavro::platform

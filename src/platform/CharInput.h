// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a typed character gives a control as character messages, the way
// the Windows keyboard translation gives them to an ANSI window: Ctrl with
// a letter or one of [ \ ] @ ^ _ gives its control code, Ctrl+Enter 0x0A,
// Ctrl+Backspace 0x7F, Ctrl with anything else nothing; a character beyond
// ASCII arrives as its GBK bytes, one message each, or not at all.
#include <vector>

namespace tavro::platform {

// typed: the character (a Unicode code point, or a control code such as
// 8 for Backspace and 13 for Enter); ctrl, alt: the modifiers held.
std::vector<unsigned> CharMessages(char32_t typed, bool ctrl, bool alt);

}  // namespace tavro::platform

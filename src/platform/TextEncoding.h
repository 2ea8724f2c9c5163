// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's byte texts are GBK (the Windows code page 936): what a
// typed or pasted character becomes as bytes. Linux converts with the C
// library's iconv, Windows with its own code-page services.
#include <string>
#include <string_view>

namespace tavro::platform {

// The GBK bytes of one character (one byte for ASCII, two otherwise);
// empty when the character has no GBK form.
std::string ToGbk(char32_t ch);

// A UTF-8 text in GBK, character by character; characters without a GBK
// form, and malformed UTF-8, are left out.
std::string Utf8ToGbk(std::string_view utf8);

// The character of one GBK code (one ASCII byte or two bytes) as UTF-8;
// empty when the bytes are no GBK character.
std::string GbkCharToUtf8(std::string_view gbk);

}  // namespace tavro::platform

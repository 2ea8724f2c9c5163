// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/CharInput.h"
#include "platform/TextEncoding.h"

using tavro::platform::CharMessages;
using tavro::platform::ToGbk;
using tavro::platform::Utf8ToGbk;

TEST(TextEncoding, CharactersInGbk) {
  struct Case {
    char32_t ch;
    std::string bytes;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {U'中', "\xD6\xD0"},
      {U'文', "\xCE\xC4"},
      {U'，', "\xA3\xAC"},   // full-width comma
      {U'é', "\xA8\xA6"},
      {U'€', "\x80"},        // code page 936's one single byte above ASCII
      {U'ÿ', ""},            // Latin-1, not in GBK
      {U'한', ""},           // Hangul syllables are not in GBK
      {0x1F600, ""},         // beyond the BMP
      {0xD800, ""},          // a lone surrogate is no character
      {0x110000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToGbk(c.ch), c.bytes) << std::hex << static_cast<unsigned>(c.ch);
}

TEST(TextEncoding, Utf8TextLeavesOutWhatGbkLacks) {
  EXPECT_EQ(Utf8ToGbk("a中b"), "a\xD6\xD0" "b");
  EXPECT_EQ(Utf8ToGbk("x\xC3\xBFy"), "xy");        // ÿ left out
  EXPECT_EQ(Utf8ToGbk("x\xE4\xB8y"), "xy");        // a cut-off sequence left out
  EXPECT_EQ(Utf8ToGbk("\xFF\xFEok"), "ok");        // not UTF-8 at all
  EXPECT_EQ(Utf8ToGbk(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Utf8ToGbk(""), "");
}

TEST(CharInput, MessagesAsTheWindowsTranslationGivesThem) {
  using V = std::vector<unsigned>;
  struct Case {
    char32_t typed;
    bool ctrl, alt;
    V want;
  } cases[] = {
      {U'a', false, false, V{'a'}},
      {U'A', false, false, V{'A'}},
      {0x0D, false, false, V{0x0D}},
      {0x1B, false, false, V{0x1B}},
      {0x08, false, false, V{0x08}},
      {U'中', false, false, V{0xD6, 0xD0}},  // two messages, one per byte
      {U'ÿ', false, false, V{}},
      {U'a', true, false, V{0x01}},
      {U'Z', true, false, V{0x1A}},
      {U'[', true, false, V{0x1B}},
      {U'\\', true, false, V{0x1C}},
      {U']', true, false, V{0x1D}},
      {U'@', true, false, V{0x00}},
      {U'^', true, false, V{0x1E}},
      {U'_', true, false, V{0x1F}},
      {U' ', true, false, V{0x20}},
      {0x0D, true, false, V{0x0A}},  // Ctrl+Enter
      {0x08, true, false, V{0x7F}},  // Ctrl+Backspace
      {0x03, true, false, V{0x03}},  // already a control code
      {U'5', true, false, V{}},      // Ctrl+digit types nothing
      {U'0', true, false, V{}},
      {U';', true, false, V{}},
      {U'中', true, false, V{}},
      {U'x', false, true, V{}},      // Alt+letter is a mnemonic
      {U'@', true, true, V{'@'}},    // AltGr (Ctrl+Alt) types its character
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharMessages(c.typed, c.ctrl, c.alt), c.want)
        << std::hex << static_cast<unsigned>(c.typed) << " ctrl " << c.ctrl << " alt " << c.alt;
}

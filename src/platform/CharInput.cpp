// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CharInput.h"

#include "platform/TextEncoding.h"

namespace tavro::platform {

std::vector<unsigned> CharMessages(char32_t typed, bool ctrl, bool alt) {
  if (alt && !ctrl) return {};  // a menu mnemonic, not typing
  if (ctrl && !alt) {
    if (typed >= 'a' && typed <= 'z') return {static_cast<unsigned>(typed - 'a' + 1)};
    if (typed >= 'A' && typed <= 'Z') return {static_cast<unsigned>(typed - 'A' + 1)};
    switch (typed) {
      case '@': return {0x00};
      case '[': return {0x1B};
      case '\\': return {0x1C};
      case ']': return {0x1D};
      case '^': return {0x1E};
      case '_': return {0x1F};
      case ' ': return {0x20};
      case 0x0D: return {0x0A};
      case 0x08: return {0x7F};
      default: break;
    }
    // Control codes the toolkit made already (Ctrl+letter, Tab, Escape).
    if (typed < 0x20) return {static_cast<unsigned>(typed)};
    return {};  // digits, other punctuation, anything beyond ASCII
  }
  std::vector<unsigned> out;
  for (char b : ToGbk(typed)) out.push_back(static_cast<unsigned char>(b));
  return out;
}

}  // namespace tavro::platform

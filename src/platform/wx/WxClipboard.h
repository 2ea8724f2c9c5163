// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clipboard over wxClipboard: the registered format "BinaryData" (raw
// bytes; the X11 target of that name) and plain text, offered together.
// User-interface thread only; wx must have started (the format is made then).
#include <cstddef>

#include "platform/Clipboard.h"

namespace tavro::platform::wx {

class WxClipboard : public Clipboard {
 public:
  // Blocks above this size are refused, in either direction.
  static constexpr std::size_t kMaxBlock = std::size_t{256} << 20;
  explicit WxClipboard(std::size_t maxBlock = kMaxBlock) : m_maxBlock(maxBlock) {}

  bool SetContents(const std::vector<ClipboardItem>& items) override;
  bool IsAvailable(const std::string& format) override;
  // Text arrives as UTF-8 with a terminating NUL appended.
  bool GetData(const std::string& format, std::vector<std::uint8_t>& out) override;

 private:
  std::size_t m_maxBlock;
};

}  // namespace tavro::platform::wx

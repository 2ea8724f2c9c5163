// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clipboard: the registered raw-bytes format "BinaryData" and plain text.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::platform {

inline constexpr const char* kFormatBinaryData = "BinaryData";
inline constexpr const char* kFormatText = "CF_TEXT";

struct ClipboardItem {
  std::string format;               // kFormatBinaryData or kFormatText
  std::vector<std::uint8_t> data;   // text: bytes with the terminating NUL
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's contents by the items, offered in this order.
  virtual bool SetContents(const std::vector<ClipboardItem>& items) = 0;
  virtual bool IsAvailable(const std::string& format) = 0;
  // The whole block of one format (text comes with its terminating NUL).
  virtual bool GetData(const std::string& format, std::vector<std::uint8_t>& out) = 0;
};

}  // namespace tavro::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the technician's two tool windows, toolkit-free: what the
// checksums dialog shows for the image or its selection, and what the data
// inspector shows at the caret and which bytes an edited value stands for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace tavro::view {

// ---- checksums ----------------------------------------------------------------

// The bytes the checksums are of: the selection (the half-open range between
// its two ends) when one holds a byte, else the whole image.
struct ChecksumScope {
  std::size_t start = 0;
  std::size_t count = 0;
  bool selection = false;
};
ChecksumScope ChecksumScopeOf(std::size_t length, int selStart, int selEnd);

struct ChecksumRow {
  std::string label;  // as shown
  std::string value;  // what the copy button puts on the clipboard
};
struct ChecksumView {
  std::string scope;  // the line above the values
  std::vector<ChecksumRow> rows;
};
// The dialog's lines for scope of data (translated).
ChecksumView ChecksumsOf(const std::uint8_t* data, const ChecksumScope& scope);

// ---- data inspector ---------------------------------------------------------------

enum class InspectField { U8, I8, U16LE, I16LE, U16BE, I16BE, U32LE, I32LE, U32BE, I32BE, BCD2, BCD4, GBK };
struct InspectRow {
  InspectField field;
  std::string_view label;  // res:: text, to be translated
};
std::span<const InspectRow> InspectorRows();

// The value of field for the bytes at offset of data (length bytes); "--"
// when they run past the end, or are no BCD or no character.
std::string InspectText(InspectField field, const std::uint8_t* data, std::size_t length, std::size_t offset);

// The bytes text stands for in field (decimal; a leading "0x" reads hex for
// the whole numbers; one character for GBK); nullopt when it is not one or
// out of range.
std::optional<std::vector<std::uint8_t>> ParseInspectValue(InspectField field, std::string_view text);

// Where a tool window of size goes on first show so that it does not cover
// the frame: right of it, else left, else below, else above, inside the
// screen's work area; where none fits, the side with the most room, the
// window kept on the screen.
platform::Point PlaceBeside(const platform::Rect& frame, platform::Size size, const platform::Rect& screen);

}  // namespace tavro::view

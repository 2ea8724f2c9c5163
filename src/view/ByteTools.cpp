// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ByteTools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "dumpfile/Checksum.h"
#include "platform/TextEncoding.h"
#include "res/Resources.h"
#include "view/Commands.h"

namespace tavro::view {

ChecksumScope ChecksumScopeOf(std::size_t length, int selStart, int selEnd) {
  if (selStart >= 0 && selEnd >= 0) {
    const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(std::min(selStart, selEnd)), length);
    const std::size_t b = std::min<std::size_t>(static_cast<std::size_t>(std::max(selStart, selEnd)), length);
    if (b > a) return {a, b - a, true};
  }
  return {0, length, false};
}

ChecksumView ChecksumsOf(const std::uint8_t* data, const ChecksumScope& scope) {
  ChecksumView v;
  const std::size_t last = scope.count ? scope.start + scope.count - 1 : scope.start;
  const int digits = last > 0xFFFF ? 6 : 4;
  v.scope = FillIn(res::Tr(scope.selection ? res::TEXT_CHECKSUMS_SELECTION : res::TEXT_CHECKSUMS_WHOLE),
                   {HexNumber(static_cast<std::uint32_t>(scope.start), digits),
                    HexNumber(static_cast<std::uint32_t>(last), digits), std::to_string(scope.count)});
  const dumpfile::ChecksumTexts t = dumpfile::ComputeChecksums(data + scope.start, scope.count);
  v.rows = {{"CRC-32", t.crc32},
            {"SHA-256", t.sha256},
            {"CRC-16/CCITT", t.crc16},
            {res::Tr(res::TEXT_SUM8), t.sum8},
            {res::Tr(res::TEXT_SUM8_COMPLEMENT), t.sum8Complement},
            {res::Tr(res::TEXT_SUM16), t.sum16},
            {res::Tr(res::TEXT_SUM16_COMPLEMENT), t.sum16Complement}};
  return v;
}

namespace {

constexpr InspectRow kRows[] = {
    {InspectField::U8, res::TEXT_INSPECTOR_U8},       {InspectField::I8, res::TEXT_INSPECTOR_I8},
    {InspectField::U16LE, res::TEXT_INSPECTOR_U16LE}, {InspectField::I16LE, res::TEXT_INSPECTOR_I16LE},
    {InspectField::U16BE, res::TEXT_INSPECTOR_U16BE}, {InspectField::I16BE, res::TEXT_INSPECTOR_I16BE},
    {InspectField::U32LE, res::TEXT_INSPECTOR_U32LE}, {InspectField::I32LE, res::TEXT_INSPECTOR_I32LE},
    {InspectField::U32BE, res::TEXT_INSPECTOR_U32BE}, {InspectField::I32BE, res::TEXT_INSPECTOR_I32BE},
    {InspectField::BCD2, res::TEXT_INSPECTOR_BCD2},   {InspectField::BCD4, res::TEXT_INSPECTOR_BCD4},
    {InspectField::GBK, res::TEXT_INSPECTOR_GBK},
};

constexpr std::string_view kNone = "--";

struct Shape {
  int bytes;
  bool isSigned;
  bool bigEndian;
};

std::optional<Shape> WholeNumber(InspectField f) {
  switch (f) {
    case InspectField::U8: return Shape{1, false, false};
    case InspectField::I8: return Shape{1, true, false};
    case InspectField::U16LE: return Shape{2, false, false};
    case InspectField::I16LE: return Shape{2, true, false};
    case InspectField::U16BE: return Shape{2, false, true};
    case InspectField::I16BE: return Shape{2, true, true};
    case InspectField::U32LE: return Shape{4, false, false};
    case InspectField::I32LE: return Shape{4, true, false};
    case InspectField::U32BE: return Shape{4, false, true};
    case InspectField::I32BE: return Shape{4, true, true};
    default: return std::nullopt;
  }
}

// A lead byte and a trail byte of GBK's two-byte codes.
bool GbkLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
bool GbkTrail(std::uint8_t b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

bool Bcd(std::uint8_t b) { return (b >> 4) <= 9 && (b & 15) <= 9; }

}  // namespace

std::span<const InspectRow> InspectorRows() { return kRows; }

std::string InspectText(InspectField field, const std::uint8_t* data, std::size_t length, std::size_t offset) {
  const auto have = [&](std::size_t n) { return offset < length && length - offset >= n; };
  if (const auto shape = WholeNumber(field)) {
    const auto n = static_cast<std::size_t>(shape->bytes);
    if (!have(n)) return std::string(kNone);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t b = data[offset + (shape->bigEndian ? i : n - 1 - i)];
      v = (v << 8) | b;
    }
    if (!shape->isSigned) return std::to_string(v);
    const int bits = shape->bytes * 8;
    std::int64_t s = v;
    if ((v >> (bits - 1)) & 1u) s -= std::int64_t(1) << bits;
    return std::to_string(s);
  }
  switch (field) {
    case InspectField::BCD2:
      if (!have(1) || !Bcd(data[offset])) return std::string(kNone);
      return {char('0' + (data[offset] >> 4)), char('0' + (data[offset] & 15))};
    case InspectField::BCD4: {
      if (!have(2) || !Bcd(data[offset]) || !Bcd(data[offset + 1])) return std::string(kNone);
      const std::uint8_t a = data[offset], b = data[offset + 1];
      return {char('0' + (a >> 4)), char('0' + (a & 15)), char('0' + (b >> 4)), char('0' + (b & 15))};
    }
    case InspectField::GBK: {
      if (!have(1)) return std::string(kNone);
      const std::uint8_t b = data[offset];
      if (b >= 0x20 && b < 0x7F) return std::string(1, static_cast<char>(b));
      if (GbkLead(b) && have(2) && GbkTrail(data[offset + 1])) {
        const std::string ch =
            platform::GbkCharToUtf8(std::string{static_cast<char>(b), static_cast<char>(data[offset + 1])});
        if (!ch.empty()) return ch;
      }
      return std::string(kNone);
    }
    default: break;
  }
  return std::string(kNone);
}

std::optional<std::vector<std::uint8_t>> ParseInspectValue(InspectField field, std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (const auto shape = WholeNumber(field)) {
    bool negative = false;
    std::string_view digits = text;
    if (shape->isSigned && digits.front() == '-') {
      negative = true;
      digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      base = 16;
      digits.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    const int bits = shape->bytes * 8;
    const std::uint64_t span = std::uint64_t(1) << bits;
    std::uint64_t v = 0;
    if (!shape->isSigned || base == 16) {
      // Hex gives the bytes themselves, in a signed field too.
      if (negative || magnitude >= span) return std::nullopt;
      v = magnitude;
    } else {
      const std::uint64_t limit = span / 2;  // -limit ... limit - 1
      if (negative ? magnitude > limit : magnitude >= limit) return std::nullopt;
      v = negative ? (span - magnitude) % span : magnitude;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(shape->bytes));
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(v >> (8 * i));
      out[shape->bigEndian ? out.size() - 1 - i : i] = b;
    }
    return out;
  }
  if (field == InspectField::BCD2 || field == InspectField::BCD4) {
    const std::size_t n = field == InspectField::BCD2 ? 2 : 4;
    if (text.size() > n || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const std::string padded = std::string(n - text.size(), '0') + std::string(text);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < n; i += 2)
      out.push_back(static_cast<std::uint8_t>((padded[i] - '0') << 4 | (padded[i + 1] - '0')));
    return out;
  }
  if (field == InspectField::GBK) {
    const std::string gbk = platform::Utf8ToGbk(text);
    // One character, all of the text.
    const bool one = gbk.size() == 1 || (gbk.size() == 2 && GbkLead(static_cast<std::uint8_t>(gbk[0])));
    if (!one || platform::GbkCharToUtf8(gbk) != text) return std::nullopt;
    return std::vector<std::uint8_t>(gbk.begin(), gbk.end());
  }
  return std::nullopt;
}

platform::Point PlaceBeside(const platform::Rect& frame, platform::Size size, const platform::Rect& screen) {
  constexpr int kGap = 8;
  const auto clampX = [&](int x) { return std::clamp(x, screen.left, std::max(screen.left, screen.right - size.cx)); };
  const auto clampY = [&](int y) { return std::clamp(y, screen.top, std::max(screen.top, screen.bottom - size.cy)); };
  const int right = screen.right - frame.right - kGap, left = frame.left - screen.left - kGap;
  const int below = screen.bottom - frame.bottom - kGap, above = frame.top - screen.top - kGap;
  if (right >= size.cx) return {frame.right + kGap, clampY(frame.top)};
  if (left >= size.cx) return {frame.left - kGap - size.cx, clampY(frame.top)};
  if (below >= size.cy) return {clampX(frame.left), frame.bottom + kGap};
  if (above >= size.cy) return {clampX(frame.left), frame.top - kGap - size.cy};
  // Nowhere whole: beside the frame on the roomier side, as far out as the
  // screen lets it stay on it.
  if (std::max(right, left) >= std::max(below, above))
    return {right >= left ? clampX(frame.right + kGap) : clampX(frame.left - kGap - size.cx), clampY(frame.top)};
  return {clampX(frame.left), below >= above ? clampY(frame.bottom + kGap) : clampY(frame.top - kGap - size.cy)};
}

}  // namespace tavro::view

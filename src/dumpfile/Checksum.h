// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checksums of a chip's contents, so a dump can be compared with a reference
// without another tool: CRC-32 as zip, PNG and the common crc32 tools compute
// it, and SHA-256, and what programmers and firmware images use beside them:
// CRC-16/CCITT and the plain 8-bit and 16-bit sums of the bytes. All printed
// as lowercase hex, as those tools print them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro::dumpfile {

// CRC-32 (reflected polynomial 0xEDB88320, start and final xor 0xFFFFFFFF).
// Pass the previous result as crc to continue over more bytes.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

using Sha256Digest = std::array<std::uint8_t, 32>;
Sha256Digest Sha256(const std::uint8_t* data, std::size_t size);

std::string Crc32Hex(std::uint32_t crc);        // 8 digits
std::string DigestHex(const Sha256Digest& d);  // 64 digits

// CRC-16/CCITT as most programmers show it (the "FALSE" variant: polynomial
// 0x1021, not reflected, start 0xFFFF, no final xor; "123456789" gives 29b1).
std::uint16_t Crc16Ccitt(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0xFFFF);

// The sum of the bytes modulo 256 and modulo 65536, and the byte and word
// that, added to it, make that sum zero (its two's complement).
struct ByteSums {
  std::uint8_t sum8 = 0;
  std::uint16_t sum16 = 0;
  std::uint8_t Complement8() const { return static_cast<std::uint8_t>(0x100 - sum8); }
  std::uint16_t Complement16() const { return static_cast<std::uint16_t>(0x10000 - sum16); }
};
ByteSums SumBytes(const std::uint8_t* data, std::size_t size);

// Every checksum of the bytes as the command-line tool prints it and the
// desktop's dialog shows it.
struct ChecksumTexts {
  std::string crc32, sha256, crc16, sum8, sum8Complement, sum16, sum16Complement;
};
ChecksumTexts ComputeChecksums(const std::uint8_t* data, std::size_t size);

}  // namespace tavro::dumpfile

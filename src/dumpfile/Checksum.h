// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checksums of a chip's contents, so a dump can be compared with a reference
// without another tool: CRC-32 as zip, PNG and the common crc32 tools compute
// it, and SHA-256. Both printed as lowercase hex, as those tools print them.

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

}  // namespace tavro::dumpfile

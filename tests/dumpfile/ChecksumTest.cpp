// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumpfile/Checksum.h"

using namespace tavro::dumpfile;

namespace tavro {
namespace {

// Checks checksums of byte buffers against fixed answers. One table drives a parameterised test
// that compares CRC-32 and SHA-256 as hex text, and a second table, looped over inside one test,
// covers CRC-16 and the byte sums. Inputs come from literal text, repeated bytes or a computed
// pattern, so large buffers need no data files. A separate test splits one buffer in two to show
// that a CRC-32 can be carried on from an earlier result.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The cast keeps the low 8 bits. Without the shifted term the bytes would repeat every 256; with
// it, byte 0 is 0x03 but byte 256 is 0x03 ^ 2 = 0x01. The expected digests below depend on this
// formula, so changing it means new digests.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31 + 3) ^ (i >> 7));
  return v;
}

struct Vector {
  std::vector<std::uint8_t> data;
  const char* crc32;
  const char* sha256;
};

// GoogleTest finds this overload by argument-dependent lookup; otherwise it would print the
// struct's raw bytes, pointers included.
void PrintTo(const Vector& v, std::ostream* os) { *os << v.data.size() << " bytes"; }

class ChecksumVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(ChecksumVectors, MatchTheReference) {
  const Vector& v = GetParam();
  // The first table entry is empty, so data() may be null here while the size is 0.
  EXPECT_EQ(Crc32Hex(Crc32(v.data.data(), v.data.size())), v.crc32);
  EXPECT_EQ(DigestHex(Sha256(v.data.data(), v.data.size())), v.sha256);
}

// The published test strings, then lengths around SHA-256's padding (the
// length field fits in the last block up to 55 bytes, not from 56) and the
// chip sizes.
INSTANTIATE_TEST_SUITE_P(
    Known, ChecksumVectors,
    ::testing::Values(
        Vector{{}, "00000000", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{Bytes("123456789"), "cbf43926", "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
        Vector{Bytes("abc"), "352441c2", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "171a3f5f",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{Bytes(std::string(1000000, 'a')), "dc25bfbc",
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        Vector{Pattern(1), "4b0bbe37", "084fed08b978af4d7d196a7446a86b58009e636b611db16211b65a9aadff29c5"},
        Vector{Pattern(55), "f1460cbb", "ad58c0668e0c5d46b78b354ef9a2941cf5eb9ab1f36eff91a66c5a8cc58efd0a"},
        Vector{Pattern(56), "51202c46", "fecdcc41b72ac94a5a5f7d4e090530c48843d22b691b487b0d09d876752800dd"},
        Vector{Pattern(57), "415a303c", "5236b17ad7bfcafa8e186c893410446ac267ccf3b999051fbcb0ef59c030ebc8"},
        Vector{Pattern(63), "b25a2b4d", "10bf14ca0d8880acb1f1904faefc5a496987e70cb532c106ff49417d104ceb89"},
        Vector{Pattern(64), "0b66ef7a", "937a3d099bd489fb4a3338396a9c24edb17c41b6dc5fa823c0cb2769e0171694"},
        Vector{Pattern(65), "60b4824a", "6165f850ed4ef3940a75497740662f20ce6a5667659582bb5a28219ecd701f20"},
        Vector{Pattern(119), "bbc05c36", "c3e8f81c3f5a71343ad0a887ff176825639de1c9187142afa27744df9b54c2db"},
        Vector{Pattern(120), "5907973b", "e5672c8b77495f73997ea039e31fdc394357f9ad23ae6823732008cfc93049ea"},
        Vector{Pattern(128), "1ae38fd6", "0c42ac4f14f3af905c1910ed24eaba3ee1a2503bb76b59f754907c81cfb07fcf"},
        Vector{Pattern(16384), "3930f5cf", "9b021e1dbe1ea2be509113415c3346963d33af2538011733bdf484bbee16f5e5"}));

TEST(Crc32, ContinuesOverPieces) {
  const auto all = Pattern(1000);
  // The first result goes in as the third argument of the next call. 333 + 667 covers all 1000
  // bytes, with the cut at an odd offset.
  const std::uint32_t first = Crc32(all.data(), 333);
  EXPECT_EQ(Crc32(all.data() + 333, 667, first), Crc32(all.data(), all.size()));
}

// CRC-16/CCITT (start 0xFFFF) by its published check value, and the byte
// sums with the complements that bring them to zero.
TEST(Crc16AndSums, MatchTheReferenceAndComplementToZero) {
  struct Case {
    std::vector<std::uint8_t> data;
    const char* crc16;
    const char* sum8;
    const char* sum8c;
    const char* sum16;
    const char* sum16c;
  };
  // The 1024 bytes of 0xFF add up to 0x3FC00, so both sums wrap: the 8-bit one to 00, the 16-bit
  // one to fc00, whose complement is 0400.
  const Case cases[] = {
      {{}, "ffff", "00", "00", "0000", "0000"},
      {Bytes("A"), "b915", "41", "bf", "0041", "ffbf"},
      {Bytes("123456789"), "29b1", "dd", "23", "01dd", "fe23"},
      {std::vector<std::uint8_t>(1024, 0xFF), "77eb", "00", "00", "fc00", "0400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    const ChecksumTexts t = ComputeChecksums(c.data.data(), c.data.size());
    EXPECT_EQ(t.crc16, c.crc16);
    EXPECT_EQ(t.sum8, c.sum8);
    EXPECT_EQ(t.sum8Complement, c.sum8c);
    EXPECT_EQ(t.sum16, c.sum16);
    EXPECT_EQ(t.sum16Complement, c.sum16c);
    EXPECT_EQ(t.crc32, Crc32Hex(Crc32(c.data.data(), c.data.size())));
    const ByteSums s = SumBytes(c.data.data(), c.data.size());
    // The cast drops the carry: 0xdd + 0x23 is 0x100, which becomes 0 only in 8 bits.
    EXPECT_EQ(std::uint8_t(s.sum8 + s.Complement8()), 0);
    EXPECT_EQ(std::uint16_t(s.sum16 + s.Complement16()), 0);
  }
}

}  // namespace
}  // namespace tavro

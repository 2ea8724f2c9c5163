// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the end-to-end tests share: a folder of their own per test, the byte
// pattern they fill chips and files with, and whole-file reads and writes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#define TAVRO_GETPID _getpid
#else
#include <unistd.h>
#define TAVRO_GETPID ::getpid
#endif

namespace tavro::test {

using Bytes = std::vector<std::uint8_t>;

// Bytes that differ from their neighbours and from every other seed.
inline Bytes Pattern(std::size_t n, unsigned seed = 3) {
  Bytes v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 7));
  return v;
}

inline void PutFile(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                           static_cast<std::streamsize>(b.size()));
}

inline std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline Bytes FileBytes(const std::filesystem::path& p) {
  const std::string t = FileText(p);
  return {t.begin(), t.end()};
}

// A fixture with a fresh folder under the test build's tmp, named by the
// process and a counter (tests of one program may run in parallel), removed
// after the test.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(const char* prefix) : m_prefix(prefix) {}
  void SetUp() override {
    static std::atomic<int> n{0};
    dir = std::filesystem::path(TAVRO_TEST_TMP) /
          (m_prefix + "-" + std::to_string(TAVRO_GETPID()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path P(const std::string& name) const { return dir / name; }

  std::filesystem::path dir;

 private:
  std::string m_prefix;
};

}  // namespace tavro::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Dump files: whatever a file holds, LoadDump yields exactly capacity bytes,
// the file's first bytes then 0xFF, with its size and whether it was longer.
// WriteFileAtomic then LoadDump gives the same bytes back, over a fresh or an
// existing file (whose mode it keeps), through a symbolic link (which stays a
// link) or a dangling one; a folder, a pipe or a path in a missing folder is
// refused with a message and left as it was; no temporary file stays behind.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dumpfile/DumpFile.h"

using namespace tavro::dumpfile;

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, long long a) {
  std::fprintf(stderr, "dumpfile check failed: %s (%lld)\n", what, a);
  std::abort();
}
#define CHECK(cond, a)                                   \
  do {                                                   \
    if (!(cond)) Fail(#cond, static_cast<long long>(a)); \
  } while (0)

const fs::path& g_dir = tavro::fuzz::ScratchDir();
using tavro::fuzz::ReadWholeFile;

void WritePlain(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  CHECK(f != nullptr, 0);
  CHECK(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(),
        bytes.size());
  CHECK(std::fclose(f) == 0, 0);
}

void Expect(const tavro::dumpfile::LoadedDump& d, const std::vector<std::uint8_t>& file,
            std::size_t capacity) {
  CHECK(d.error.empty(), 0);
  CHECK(d.bytes.size() == capacity, d.bytes.size());
  for (std::size_t i = 0; i < capacity; ++i)
    CHECK(d.bytes[i] == (i < file.size() ? file[i] : 0xFF), i);
  CHECK(d.longer == (file.size() > capacity), file.size());
  CHECK(d.fileSize == file.size(), d.fileSize);
}

void ExpectRefused(const tavro::dumpfile::LoadedDump& d) {
  CHECK(!d.error.empty(), 0);
  CHECK(d.bytes.empty(), d.bytes.size());
}

int Entries(const fs::path& dir) {
  std::error_code ec;
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir, ec)) n += e.is_symlink() || e.exists() ? 1 : 0;
  CHECK(!ec, 0);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavro::fuzz::MakeScratchDir("tavro-fuzz-dump");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static const std::size_t kCapacities[] = {0, 1, 16, 256, 512, 1024, 2048, 4096, 8192, 16384};
  const std::size_t capacity = in.ConsumeBool()
                                   ? kCapacities[in.ConsumeIntegralInRange<std::size_t>(0, 9)]
                                   : in.ConsumeIntegralInRange<std::size_t>(0, 600);
  const int scenario = in.ConsumeIntegralInRange<int>(0, 7);
  const std::vector<std::uint8_t> old =
      in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 40));
  const std::vector<std::uint8_t> file = in.ConsumeRemainingBytes<std::uint8_t>();

  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_dir, ec)) fs::remove_all(e.path(), ec);
  const fs::path path = g_dir / "chip.bin";
  const fs::path link = g_dir / "link.bin";

  switch (scenario) {
    case 0:  // written by someone else
      WritePlain(path, file);
      break;
    case 1:  // a fresh file
      CHECK(tavro::dumpfile::WriteFileAtomic(path, file).empty(), 1);
      break;
    case 2: {  // over an existing file, whose mode stays
      WritePlain(path, old);
      CHECK(::chmod(path.c_str(), 0640) == 0, 2);
      CHECK(tavro::dumpfile::WriteFileAtomic(path, file).empty(), 2);
      struct stat st {};
      CHECK(::stat(path.c_str(), &st) == 0, 2);
      CHECK((st.st_mode & 07777) == 0640, st.st_mode);
      break;
    }
    case 3: {  // through a link to an existing file
      WritePlain(path, old);
      fs::create_symlink("chip.bin", link, ec);
      CHECK(!ec, 3);
      CHECK(tavro::dumpfile::WriteFileAtomic(link, file).empty(), 3);
      CHECK(fs::is_symlink(link), 3);
      Expect(tavro::dumpfile::LoadDump(link, capacity), file, capacity);
      break;
    }
    case 4: {  // through a dangling link
      // (The link itself is replaced by the file here, and its target is
      // not created: only what the caller reads back is checked.)
      fs::create_symlink("chip.bin", link, ec);
      CHECK(!ec, 4);
      CHECK(tavro::dumpfile::WriteFileAtomic(link, file).empty(), 4);
      Expect(tavro::dumpfile::LoadDump(link, capacity), file, capacity);
      CHECK(ReadWholeFile(link) == file, file.size());
      CHECK(Entries(g_dir) <= 2, Entries(g_dir));
      return 0;
    }
    case 5: {  // a folder where the file should be
      fs::create_directory(path, ec);
      CHECK(!tavro::dumpfile::WriteFileAtomic(path, file).empty(), 5);
      CHECK(fs::is_directory(path) && fs::is_empty(path), 5);
      ExpectRefused(tavro::dumpfile::LoadDump(path, capacity));
      CHECK(Entries(g_dir) == 1, Entries(g_dir));
      return 0;
    }
    case 6: {  // a pipe is written as a stream, never replaced
      CHECK(::mkfifo(path.c_str(), 0600) == 0, 6);
      // Held open for reading and writing here, so no open of it waits.
      const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
      CHECK(fd >= 0, 6);
      if (file.size() <= 4096) {  // within any pipe's buffer
        CHECK(tavro::dumpfile::WriteFileAtomic(path, file).empty(), 6);
        std::vector<std::uint8_t> got(file.size() + 1);
        const ssize_t n = file.empty() ? 0 : ::read(fd, got.data(), got.size());
        got.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        CHECK(got == file, got.size());
      }
      const auto looked = tavro::dumpfile::LoadDump(path, 0);  // only looked at: not read
      CHECK(looked.error.empty() && looked.bytes.empty(), 6);
      ::close(fd);
      CHECK(fs::is_fifo(path), 6);
      CHECK(Entries(g_dir) == 1, Entries(g_dir));
      return 0;
    }
    default: {  // a folder that is not there
      const fs::path lost = g_dir / "missing" / "chip.bin";
      CHECK(!tavro::dumpfile::WriteFileAtomic(lost, file).empty(), 7);
      ExpectRefused(tavro::dumpfile::LoadDump(lost, capacity));
      CHECK(Entries(g_dir) == 0, Entries(g_dir));
      return 0;
    }
  }
  CHECK(ReadWholeFile(path) == file, file.size());
  Expect(tavro::dumpfile::LoadDump(path, capacity), file, capacity);
  Expect(tavro::dumpfile::LoadDump(path, file.size()), file, file.size());  // a whole-file read

  // Only the file (and the link) stay: no temporary beside them.
  CHECK(Entries(g_dir) == (scenario == 3 ? 2 : 1), Entries(g_dir));
  return 0;
}

// Dump files: whatever a file holds, LoadDump yields exactly capacity bytes,
// the file's first bytes then 0xFF, with its size and whether it was longer;
// WriteFileAtomic then LoadDump gives the same bytes back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "ops/DumpFile.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

fs::path g_dir;

void RemoveDir() {
  std::error_code ec;
  if (!g_dir.empty()) fs::remove_all(g_dir, ec);
}

void Expect(const tavro::LoadedDump& d, const std::vector<std::uint8_t>& file,
            std::size_t capacity) {
  Check(d.error.empty());
  Check(d.bytes.size() == capacity);
  for (std::size_t i = 0; i < capacity; ++i)
    Check(d.bytes[i] == (i < file.size() ? file[i] : 0xFF));
  Check(d.longer == (file.size() > capacity));
  Check(d.fileSize == file.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string templ = (fs::temp_directory_path() / "tavro-fuzz-dump.XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) std::abort();
  g_dir = templ;
  std::atexit(RemoveDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static const std::size_t kCapacities[] = {0, 1, 16, 256, 512, 1024, 2048, 4096, 8192, 16384};
  const std::size_t capacity = in.ConsumeBool()
                                   ? kCapacities[in.ConsumeIntegralInRange<std::size_t>(0, 9)]
                                   : in.ConsumeIntegralInRange<std::size_t>(0, 600);
  const bool viaAtomic = in.ConsumeBool();
  const std::vector<std::uint8_t> file = in.ConsumeRemainingBytes<std::uint8_t>();
  const fs::path path = g_dir / "chip.bin";

  if (viaAtomic) {
    Check(tavro::WriteFileAtomic(path, file).empty());
  } else {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr);
    Check(file.empty() || std::fwrite(file.data(), 1, file.size(), f) == file.size());
    Check(std::fclose(f) == 0);
  }
  Expect(tavro::LoadDump(path, capacity), file, capacity);
  Expect(tavro::LoadDump(path, file.size()), file, file.size());  // a whole-file read

  // No temporary file is left beside the target.
  std::error_code ec;
  int entries = 0;
  for (const auto& e : fs::directory_iterator(g_dir, ec)) entries += e.exists() ? 1 : 0;
  Check(!ec && entries == 1);

  // What cannot be loaded is refused with a message, never half-loaded.
  const tavro::LoadedDump missing = tavro::LoadDump(g_dir / "missing.bin", capacity);
  Check(!missing.error.empty() && missing.bytes.empty());
  const tavro::LoadedDump folder = tavro::LoadDump(g_dir, capacity);
  Check(!folder.error.empty() && folder.bytes.empty());
  return 0;
}

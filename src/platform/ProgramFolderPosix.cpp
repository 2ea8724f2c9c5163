// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFolder.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include <cstdint>
#include <system_error>

namespace tavro::platform {

std::filesystem::path ProgramFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
#if defined(__APPLE__)
  char buf[4096];
  std::uint32_t size = sizeof buf;
  if (::_NSGetExecutablePath(buf, &size) != 0) return {};
  const fs::path exe = fs::canonical(buf, ec);
#else
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
#endif
  return ec ? fs::path() : exe.parent_path();
}

}  // namespace tavro::platform

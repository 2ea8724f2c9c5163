// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/uhid/Uhid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tavro::platform::uhid {
namespace {

class DeviceChannel final : public UhidChannel {
 public:
  explicit DeviceChannel(int fd) : m_fd(fd) {}
  // Closing the descriptor destroys a device still there.
  ~DeviceChannel() override { ::close(m_fd); }

  bool Send(const uhid_event& ev) override {
    for (;;) {
      const ssize_t n = ::write(m_fd, &ev, sizeof ev);
      if (n == static_cast<ssize_t>(sizeof ev)) return true;
      if (n < 0 && errno == EINTR) continue;
      if (n >= 0) errno = EIO;
      return false;
    }
  }

  bool Receive(uhid_event& ev) override {
    std::memset(&ev, 0, sizeof ev);
    for (;;) {
      const ssize_t n = ::read(m_fd, &ev, sizeof ev);
      if (n > 0) return true;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) errno = EIO;
      return false;
    }
  }

  int PollFd() const override { return m_fd; }

 private:
  int m_fd;
};

void CopyText(std::uint8_t* dest, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

}  // namespace

std::unique_ptr<UhidChannel> OpenUhid(const std::string& path, int* err) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (err) *err = errno;
    return nullptr;
  }
  // Events are written to it: anything but a character device (a file the
  // path names by mistake) is refused before a byte goes there.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    if (err) *err = ENOTTY;
    return nullptr;
  }
  if (err) *err = 0;
  return std::make_unique<DeviceChannel>(fd);
}

uhid_event CreateEvent(const DeviceIdentity& identity) {
  uhid_event ev;
  std::memset(&ev, 0, sizeof ev);
  ev.type = UHID_CREATE2;
  auto& c = ev.u.create2;
  CopyText(c.name, sizeof c.name, identity.name);
  CopyText(c.uniq, sizeof c.uniq, identity.uniq);
  c.bus = identity.bus;
  c.vendor = identity.vendor;
  c.product = identity.product;
  const std::size_t n = std::min(identity.descriptorLength, sizeof c.rd_data);
  if (identity.descriptor != nullptr) std::memcpy(c.rd_data, identity.descriptor, n);
  c.rd_size = static_cast<std::uint16_t>(n);
  return ev;
}

std::string FindHidrawByUniq(const std::string& uniq, const std::string& classDir,
                             const std::string& devDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string wanted = "HID_UNIQ=" + uniq;
  for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream uevent(it->path() / "device" / "uevent");
    std::string line;
    bool match = false;
    while (std::getline(uevent, line)) {
      if (line == wanted) match = true;
    }
    if (!match) continue;
    const fs::path node = fs::path(devDir) / it->path().filename();
    if (fs::exists(node, ec)) return node.string();  // the node is there to open, not only listed
  }
  return {};
}

}  // namespace tavro::platform::uhid

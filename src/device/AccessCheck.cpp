// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/AccessCheck.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "device/HidDevice.h"
#include "device/HidBackend.h"

namespace tavro::device {

namespace {

// Finds programmers through the HID backend and words the reason when one does not open.
// ListProgrammers filters by ids, then opens each remaining interface, reads it and closes it
// before the next. FindUnopenableProgrammers keeps the failures, and AccessProblemLine makes a
// terminal line of one. Device strings pass through a buffer whose last unit is forced to zero,
// because the conversion to UTF-8 stops only at a zero unit.
std::optional<std::string> DeviceString(platform::hid::HidPlatform& hp, platform::hid::HidHandle h,
                                        bool product) {
  char16_t units[DEVICE_STRING_BUFFER_BYTES / 2] = {};
  const bool ok = product ? hp.GetProductString(h, units, sizeof units)
                          : hp.GetManufacturerString(h, units, sizeof units);
  if (!ok) return std::nullopt;
  units[DEVICE_STRING_BUFFER_BYTES / 2 - 1] = 0;
  return NarrowUtf16(units);
}

std::string OpenFailureWithHint(platform::hid::OpenFailure why) {
  std::string text = DescribeOpenFailure(why);
  if (why == platform::hid::OpenFailure::PermissionDenied)
    text += " (install the udev rule 70-tavro-programmer.rules, then plug the programmer in again)";
  return text;
}

std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v & 0xFFFFu);
  return buf;
}

}  // namespace

std::string NarrowUtf16(const char16_t* s) {
  std::string out;
  for (; *s; ++s) {
    unsigned c = *s;
    // Looking at s[1] stays inside the string even for the last unit: it is then the terminator,
    // which is no low surrogate.
    if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // step then skips the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (unsigned(s[1]) - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC, for example, becomes E2 82 AC: the top four bits, then six and six.
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool ListProgrammers(std::vector<ProgrammerListing>& out) {
  platform::hid::HidPlatform& hp = CurrentHidPlatform();
  std::vector<platform::hid::HidInterfaceInfo> infos;
  out.clear();
  if (!hp.Enumerate(infos)) return false;
  for (const auto& info : infos) {
    // Known ids rule an interface out without opening it; unknown ids let it through, to be judged
    // by the attributes read below.
    if (info.idsKnown &&
        (info.vendorId != PROGRAMMER_VENDOR_ID || info.productId != PROGRAMMER_PRODUCT_ID))
      continue;
    ProgrammerListing entry;
    entry.path = info.path;
    platform::hid::OpenFailure why = platform::hid::OpenFailure::None;
    const platform::hid::HidHandle h = hp.Open(info.path, &why);
    if (h == platform::hid::kInvalidHandle) {
      if (!info.idsKnown) continue;  // cannot tell whether it is a programmer
      // A backend may refuse without giving a reason; Other keeps a failed entry from being
      // described as "no failure".
      entry.why = why == platform::hid::OpenFailure::None ? platform::hid::OpenFailure::Other : why;
      out.push_back(std::move(entry));
      continue;
    }
    // The ids the opened device reports decide, even where the enumeration gave matching ones.
    // This call also fills them into the entry.
    if (!hp.GetAttributes(h, entry.vendorId, entry.productId) ||
        entry.vendorId != PROGRAMMER_VENDOR_ID || entry.productId != PROGRAMMER_PRODUCT_ID) {
      hp.Close(h);
      continue;
    }
    entry.opened = true;
    entry.manufacturer = DeviceString(hp, h, false);
    entry.product = DeviceString(hp, h, true);
    hp.Close(h);
    out.push_back(std::move(entry));
  }
  return true;
}

std::vector<UnopenableProgrammer> FindUnopenableProgrammers() {
  std::vector<ProgrammerListing> all;
  std::vector<UnopenableProgrammer> out;
  // The result can be ignored: the list is cleared before enumerating, so a failure leaves it
  // empty and nothing is reported.
  ListProgrammers(all);
  for (const ProgrammerListing& p : all)
    if (!p.opened) out.push_back({p.path, p.why});
  return out;
}

const char* DescribeOpenFailure(platform::hid::OpenFailure why) {
  switch (why) {
    case platform::hid::OpenFailure::None: return "no failure";
    case platform::hid::OpenFailure::PermissionDenied: return "permission denied";
    case platform::hid::OpenFailure::Busy: return "busy: held by another program";
    case platform::hid::OpenFailure::Gone: return "gone: unplugged";
    // Leaves the switch for the general text below, which also serves a value outside the
    // enumeration.
    case platform::hid::OpenFailure::Other: break;
  }
  return "open failed";
}

std::string AccessProblemLine(const UnopenableProgrammer& p) {
  return "cannot open the programmer at " + p.path + ": " + OpenFailureWithHint(p.why);
}

std::string WhyNotAProgrammer(const std::string& path) {
  platform::hid::HidPlatform& hp = CurrentHidPlatform();
  std::vector<platform::hid::HidInterfaceInfo> infos;
  hp.Enumerate(infos);
  for (const auto& info : infos) {
    if (info.path != path) continue;
    std::uint16_t vid = info.vendorId, pid = info.productId;
    if (!info.idsKnown || (vid == PROGRAMMER_VENDOR_ID && pid == PROGRAMMER_PRODUCT_ID)) {
      platform::hid::OpenFailure why = platform::hid::OpenFailure::None;
      const platform::hid::HidHandle h = hp.Open(path, &why);
      if (h == platform::hid::kInvalidHandle)
        return OpenFailureWithHint(why == platform::hid::OpenFailure::None ? platform::hid::OpenFailure::Other : why);
      const bool attributes = hp.GetAttributes(h, vid, pid);
      hp.Close(h);
      if (!attributes) return "its ids cannot be read";
      if (vid == PROGRAMMER_VENDOR_ID && pid == PROGRAMMER_PRODUCT_ID) return {};
    }
    return "another device: vendor " + Hex4(vid) + ", product " + Hex4(pid);
  }
  // Not an interface the enumeration lists: say what the path is.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(std::filesystem::path(path), ec);
  if (st.type() == std::filesystem::file_type::not_found) return "no such file or device";
  if (ec) return "cannot look at it: " + ec.message();
  if (st.type() == std::filesystem::file_type::directory) return "a folder, not a device";
  if (st.type() == std::filesystem::file_type::regular) return "a regular file, not a HID device";
  return "not one of the HID interfaces present";
}

std::vector<platform::hid::HidInterfaceInfo> SurveyInterfaces() {
  std::vector<platform::hid::HidInterfaceInfo> infos;
  if (!CurrentHidPlatform().Enumerate(infos)) infos.clear();
  return infos;
}

std::optional<std::vector<std::string>> RawHidNodes() { return platform::hid::RawHidNodes(); }

}  // namespace tavro::device

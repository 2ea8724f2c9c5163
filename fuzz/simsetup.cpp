// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated programmer's description, CHIP[:FILE][,OPTION]...: any text
// either parses into a consistent spec or is refused with a message that
// names where it came from. A spec that parses parses the same again from
// its own canonical form, and chip names mean what the chip list says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "device/ChipTable.h"
#include "device/sim/SimSetup.h"

using namespace tavro::device;
using namespace tavro::device::sim;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Canonical(const tavro::device::sim::SimSetup& s) {
  static const char* const kChips[] = {"24C02", "24C04", "24C08", "24C16",
                                       "24C32", "24C64", "24C128"};
  std::string t = s.socket == tavro::device::sim::SimSocket::Empty    ? "none"
                  : s.socket == tavro::device::sim::SimSocket::Absent ? "absent"
                                                              : kChips[s.chipType];
  if (!s.file.empty()) t += ":" + s.file;
  if (s.failAt) t += ",fail-at=" + std::to_string(s.failAt);
  if (s.unplugAt) t += ",unplug-at=" + std::to_string(s.unplugAt);
  if (s.ident) t += ",ident=" + std::to_string(*s.ident);
  if (s.latencyUs) t += ",latency-us=" + std::to_string(s.latencyUs);
  if (s.writeProtect) t += ",write-protect";
  return t;
}

bool Same(const tavro::device::sim::SimSetup& a, const tavro::device::sim::SimSetup& b) {
  return a.socket == b.socket && a.chipType == b.chipType && a.file == b.file &&
         a.failAt == b.failAt && a.unplugAt == b.unplugAt && a.ident == b.ident &&
         a.latencyUs == b.latencyUs && a.writeProtect == b.writeProtect;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro::device::sim;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SimSetup spec;
  spec.failAt = 12345;  // a refused text leaves the caller's spec alone
  std::string error = "stale";
  const bool ok = ParseSimSetup(text, spec, error, "FUZZ_ORIGIN");

  // The simulator and the chip list agree on chip names.
  if (text.find_first_of(":,") == std::string::npos) {
    const std::optional<tavro::device::ChipType> type = tavro::device::ChipTypeFromName(text);
    const bool chip = ok && spec.socket == SimSocket::Chip;
    Check(type.has_value() == chip);
    Check(!type || *type == spec.chipType);
  }
  if (!ok) {
    Check(!error.empty());
    Check(error.find("FUZZ_ORIGIN") != std::string::npos);
    Check(spec.failAt == 12345 && spec.socket == SimSocket::Chip && spec.file.empty());
    return 0;
  }
  Check(error.empty());
  Check(spec.chipType <= 6);
  Check(spec.socket == SimSocket::Chip || (spec.chipType == 0 && spec.file.empty()));
  Check(spec.latencyUs <= 10'000'000);
  Check(spec.file.find(',') == std::string::npos);
  const std::uint32_t cap = spec.Capacity();
  Check(spec.socket == SimSocket::Chip ? cap >= 256 && cap <= 32768 : cap == 0);

  SimSetup again;
  std::string error2;
  Check(ParseSimSetup(Canonical(spec), again, error2, "FUZZ_ORIGIN"));
  Check(Same(spec, again));
  return 0;
}

#include "device/AccessCheck.h"

#include "device/HidDevice.h"
#include "device/HidBackend.h"

namespace tavro::device {

std::vector<UnopenableProgrammer> FindUnopenableProgrammers() {
  platform::hid::HidPlatform& hp = CurrentHidPlatform();
  std::vector<platform::hid::HidInterfaceInfo> infos;
  std::vector<UnopenableProgrammer> out;
  if (!hp.Enumerate(infos)) return out;
  for (const auto& info : infos) {
    if (!info.idsKnown || info.vendorId != PROGRAMMER_VENDOR_ID ||
        info.productId != PROGRAMMER_PRODUCT_ID)
      continue;
    platform::hid::OpenFailure why = platform::hid::OpenFailure::None;
    const platform::hid::HidHandle h = hp.Open(info.path, &why);
    if (h != platform::hid::kInvalidHandle) {
      hp.Close(h);
      continue;
    }
    out.push_back({info.path, why == platform::hid::OpenFailure::None ? platform::hid::OpenFailure::Other : why});
  }
  return out;
}

const char* DescribeOpenFailure(platform::hid::OpenFailure why) {
  switch (why) {
    case platform::hid::OpenFailure::None: return "no failure";
    case platform::hid::OpenFailure::PermissionDenied: return "permission denied";
    case platform::hid::OpenFailure::Busy: return "busy: held by another program";
    case platform::hid::OpenFailure::Gone: return "gone: unplugged";
    case platform::hid::OpenFailure::Other: break;
  }
  return "open failed";
}

std::string AccessProblemLine(const UnopenableProgrammer& p) {
  std::string line = "cannot open the programmer at " + p.path + ": " + DescribeOpenFailure(p.why);
  if (p.why == platform::hid::OpenFailure::PermissionDenied)
    line += " (install the udev rule 70-tavro-programmer.rules, then plug the programmer in again)";
  return line;
}

}  // namespace tavro::device

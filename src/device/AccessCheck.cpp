#include "device/AccessCheck.h"

#include "device/HidDevice.h"
#include "platform/hid/HidBackend.h"

namespace tavro {

std::vector<UnopenableProgrammer> FindUnopenableProgrammers() {
  hid::HidPlatform& hp = hid::CurrentHidPlatform();
  std::vector<hid::HidInterfaceInfo> infos;
  std::vector<UnopenableProgrammer> out;
  if (!hp.Enumerate(infos)) return out;
  for (const auto& info : infos) {
    if (!info.idsKnown || info.vendorId != PROGRAMMER_VENDOR_ID ||
        info.productId != PROGRAMMER_PRODUCT_ID)
      continue;
    hid::OpenFailure why = hid::OpenFailure::None;
    const hid::HidHandle h = hp.Open(info.path, &why);
    if (h != hid::kInvalidHandle) {
      hp.Close(h);
      continue;
    }
    out.push_back({info.path, why == hid::OpenFailure::None ? hid::OpenFailure::Other : why});
  }
  return out;
}

const char* DescribeOpenFailure(hid::OpenFailure why) {
  switch (why) {
    case hid::OpenFailure::None: return "no failure";
    case hid::OpenFailure::PermissionDenied: return "permission denied";
    case hid::OpenFailure::Busy: return "busy: held by another program";
    case hid::OpenFailure::Gone: return "gone: unplugged";
    case hid::OpenFailure::Other: break;
  }
  return "open failed";
}

std::string AccessProblemLine(const UnopenableProgrammer& p) {
  std::string line = "cannot open the programmer at " + p.path + ": " + DescribeOpenFailure(p.why);
  if (p.why == hid::OpenFailure::PermissionDenied)
    line += " (install the udev rule 70-tavro-programmer.rules, then plug the programmer in again)";
  return line;
}

}  // namespace tavro

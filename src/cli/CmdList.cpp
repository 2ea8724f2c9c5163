// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <iterator>

#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/Report.h"
#include "cli/Utf16.h"
#include "device/AccessCheck.h"
#include "device/HidBackend.h"
#include "device/HidDevice.h"
#include "ops/ChipSelection.h"
#include "platform/hid/HidPlatform.h"

namespace tavro::cli {

int PrintIdentifyJson() {
  PrintJson(ChipObject("identify", EXIT_OK));
  return EXIT_OK;
}

// The same interfaces, in the same order and with the same verdicts, as the
// text of 'list'.
int RunListJson() {
  namespace hid = platform::hid;
  hid::HidPlatform& hp = device::CurrentHidPlatform();
  std::vector<hid::HidInterfaceInfo> infos;
  if (!hp.Enumerate(infos)) {
    Error("cannot list the HID interfaces");
    return EXIT_NO_PROGRAMMER;
  }
  JsonArray list;
  int found = 0, opened = 0;
  bool refused = false;
  for (const auto& info : infos) {
    if (info.idsKnown &&
        (info.vendorId != device::PROGRAMMER_VENDOR_ID || info.productId != device::PROGRAMMER_PRODUCT_ID))
      continue;
    hid::OpenFailure why = hid::OpenFailure::None;
    const hid::HidHandle h = hp.Open(info.path, &why);
    JsonObject entry;
    if (h == hid::kInvalidHandle) {
      if (!info.idsKnown) continue;  // cannot tell whether it is a programmer
      ++found;
      refused = refused || why == hid::OpenFailure::PermissionDenied;
      entry.Num("index", found).Str("path", info.path).Bool("opened", false);
      entry.Str("reason", device::DescribeOpenFailure(why == hid::OpenFailure::None ? hid::OpenFailure::Other : why));
      list.Add(entry.Text());
      continue;
    }
    std::uint16_t vid = 0, pid = 0;
    if (!hp.GetAttributes(h, vid, pid) || vid != device::PROGRAMMER_VENDOR_ID ||
        pid != device::PROGRAMMER_PRODUCT_ID) {
      hp.Close(h);
      continue;
    }
    ++found;
    ++opened;
    char16_t buf[device::DEVICE_STRING_BUFFER_BYTES / 2] = {};
    entry.Num("index", found).Str("path", info.path).Bool("opened", true);
    entry.Str("vendor", Hex(vid, 4)).Str("product", Hex(pid, 4));
    if (hp.GetManufacturerString(h, buf, sizeof buf)) {
      buf[device::DEVICE_STRING_BUFFER_BYTES / 2 - 1] = 0;
      entry.Str("manufacturer", Narrow16(buf));
    }
    std::fill(std::begin(buf), std::end(buf), u'\0');
    if (hp.GetProductString(h, buf, sizeof buf)) {
      buf[device::DEVICE_STRING_BUFFER_BYTES / 2 - 1] = 0;
      entry.Str("product_name", Narrow16(buf));
    }
    hp.Close(h);
    list.Add(entry.Text());
  }
  const int code = found == 0 ? EXIT_NO_PROGRAMMER : opened > 0 ? EXIT_OK : EXIT_NO_PROGRAMMER;
  JsonObject o;
  o.Str("command", "list").Num("exit", code).Raw("programmers", list.Text());
  if (refused) o.Bool("permission_denied", true);
  PrintJson(o);
  if (found == 0) SayAbsent(false);
  if (refused) Error("the programmer's hidraw node is not accessible to this user; 'tavro-cli list' shows how to fix it");
  return code;
}

}  // namespace tavro::cli

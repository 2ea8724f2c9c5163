// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the operations need from their front end (the desktop program or the
// command-line tool), and nothing more. The operations never touch a window
// or the image themselves; they call these.
//
// Threads: the calls marked "any thread" also come from a worker; the front
// end delivers them to its user-interface thread in the order they were made
// (sends before the call returns, the rest queued behind earlier posts).
// The others come only from the user-interface thread.

#include <cstdint>
#include <vector>

#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"

namespace tavro::ops {

class OpsHost {
 public:
  virtual ~OpsHost() = default;

  // Status channel (the events and what they show: OpStatus.h). Any thread.
  // Send: handled before it returns (run directly when called on the
  // user-interface thread). Post: queued, handled later in order.
  virtual void SendStatus(const OpStatus& status) = 0;
  virtual void PostStatus(const OpStatus& status) = 0;

  // A tone of hz for ms. Any thread (the absence beeps come from whoever
  // connects); a front end may queue it rather than sound it in the call.
  virtual void Tone(unsigned hz, unsigned ms) = 0;

  // Enables or disables the device commands (read, write, verify, the
  // toolbar with the chip list and auto-select). Any thread: a worker calls
  // it at its end, after its last notification, and the front end performs
  // it on its user-interface thread at that point of the sequence.
  virtual void EnableDeviceCommands(bool enable) = 0;

  // The chip list's current selection (0 to 6), and moving it. UI thread.
  virtual int GetChipSelection() = 0;
  virtual void SetChipSelection(int index) = 0;

  // The view's chip-type change: SelectChipType(type) and a fresh image of
  // 0xFF bytes. UI thread.
  virtual void SetChipType(ChipType type) = 0;

  // The first count bytes of the image, 0xFF where it is shorter. UI thread
  // (taken when a write or verify worker starts).
  virtual std::vector<std::uint8_t> CopyImage(std::size_t count) = 0;

  // Replaces the image by bytes, caret at 0, nothing selected, top of the
  // view (the editor's SetData + ResetView). Any thread: the read worker
  // calls it; it takes effect on the user-interface thread before the
  // worker's next notification is handled.
  virtual void ReplaceImage(std::vector<std::uint8_t> bytes) = 0;
};

}  // namespace tavro::ops

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which commands are open while a device operation's worker runs, and the
// window titles.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace tavro::view {

// Read, write and verify, write with read-back and the blank check: greyed
// by EnableDeviceCommands together with the toolbar (which holds the chip
// list and the auto-select button).
std::span<const int> DeviceCommandIds();

// Further commands refused and greyed while a worker runs, so that nothing
// else talks to the programmer or changes the image under it: erase, new
// (Ctrl+N), open, Ctrl+S, save and the recent files 57616 to 57620. Undo
// and redo are greyed then too, with the image's history (EnableHistory).
std::span<const int> BusyRefusedCommandIds();

// The main window's title: the file's full path, or the untitled name,
// followed by " - Harvel_存储器读写器".
std::string MainTitle(const std::optional<std::string>& path = std::nullopt);

// The save rule for a name typed without an extension: ".bin" is appended.
// Returns the name to save to; appended is set when it differs.
std::string WithDumpExtension(const std::string& path, bool* appended = nullptr);

// The save dialog's rule for a name typed without an extension under a
// record format's filter (index 2 Intel HEX, 3 S-record): that format's
// extension is appended; under the others the name is left to the ".bin"
// rule. Returns the name to save to.
std::string WithFilterExtension(const std::string& path, int filter);

// text with "{0}", "{1}", ... replaced by values (a translation may reorder
// them); a number without a value stays as it is.
std::string FillIn(std::string text, std::initializer_list<std::string> values);
// "0x" and digits hex digits, upper case: 0x07FF.
std::string HexNumber(std::uint32_t value, int digits);

}  // namespace tavro::view

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex editor in a fake window: 7 x 14 pixel cells, so the hex column
// starts at x 35, the character column at x 203, and a 24-row client is
// 336 pixels high.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "hexedit/HexEditor.h"
#include "platform/Keys.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeWindow.h"

using namespace tavro::hexedit;

namespace tavro::test {

using platform::Point;
using platform::fake::DrawCall;
using platform::fake::DrawOp;
using platform::fake::FakeWindow;
using platform::fake::kCellHeight;
using platform::fake::kCellWidth;

inline constexpr int kCw = kCellWidth;    // 7
inline constexpr int kCh = kCellHeight;   // 14
inline constexpr int kHexX = 5 * kCw;     // 35
inline constexpr int kCharsX = 29 * kCw;  // 203
inline constexpr int kRows = 24;

// Bytes 0, 1, 2, ... (mod 256).
inline std::vector<std::uint8_t> Ramp(int n) {
  std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return v;
}

// The top-left pixel of a cell (column, row) plus a little, for clicks.
inline Point Cell(int column, int row) { return {column * kCw + 3, row * kCh + 5}; }

class HexEditorTest : public ::testing::Test {
 protected:
  HexEditorTest() : wnd(300, kRows * kCh) {
    wnd.Attach(&ed);
    ed.Attach(wnd);
    ed.SetClipboard(&desk->Clip());
  }

  void Load(const std::vector<std::uint8_t>& bytes) {
    ed.SetData(bytes.data(), bytes.size());
    ed.ResetView();
  }
  void Load(int n) { Load(Ramp(n)); }

  std::vector<std::uint8_t> Bytes() {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(ed.GetLength()));
    ed.GetData(v.data(), static_cast<int>(v.size()));
    return v;
  }

  // A key with the given modifiers held (released afterwards); the result of OnKeyDown.
  bool Key(int vk, bool shift = false, bool ctrl = false) {
    wnd.SetKeyDown(platform::key::Shift, shift);
    wnd.SetKeyDown(platform::key::Control, ctrl);
    const bool handled = ed.OnKeyDown(vk, 1, 0);
    wnd.SetKeyDown(platform::key::Shift, false);
    wnd.SetKeyDown(platform::key::Control, false);
    return handled;
  }
  void Char(unsigned code, bool ctrl = false) {
    wnd.SetKeyDown(platform::key::Control, ctrl);
    ed.OnChar(code, 1, 0);
    wnd.SetKeyDown(platform::key::Control, false);
  }
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) Char(static_cast<unsigned char>(*p));
  }
  void Click(Point p, bool shift = false) {
    ed.OnLButtonDown(platform::mouse::LeftButton | (shift ? platform::mouse::ShiftDown : 0u), p);
    ed.OnLButtonUp(shift ? platform::mouse::ShiftDown : 0u, p);
  }

  platform::fake::ScopedFakeDesktop desk;
  CHexEditor ed;
  FakeWindow wnd;
};

}  // namespace tavro::test

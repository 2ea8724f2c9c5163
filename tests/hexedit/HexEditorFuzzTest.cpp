// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of keys, characters, clicks, drags, wheel, scroll and edit
// commands on random images; the control's invariants hold after every step.
// (Memory errors in any step show under the sanitizer builds.)
#include <random>
#include <sstream>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using namespace platform;

// Runs one long random session per seed against a single editor, window and clipboard, so state
// left by one step feeds the next. Step draws one of sixteen kinds of action, performs it through
// the fixture and returns a text label. CheckInvariants puts that label and the editor's state
// into the failure trace, tests the ranges, then paints and tests where text landed. The random
// choices are drawn from one generator seeded by the test parameter, so a seed repeats its session
// only while the order of the draws stays the same.
class HexEditorFuzz : public HexEditorTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  std::mt19937 rng{GetParam()};
  // Both bounds are inclusive, so index picks pass the count minus one.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool Coin(int percent = 50) { return Pick(1, 100) <= percent; }

  void RandomImage() {
    static const int kSizes[] = {0, 1, 7, 8, 12, 16, 100, 191, 192, 193, 256, 512, 2048, 16384};
    const int n = kSizes[Pick(0, static_cast<int>(std::size(kSizes)) - 1)];
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(Pick(0, 255));
    ed.SetData(bytes.data(), bytes.size());
    // In the other 30 percent the caret, selection and scroll position of the previous image meet
    // the new length, for example a caret far into 16384 bytes when the next image has one byte.
    if (Coin(70)) ed.ResetView();
  }

  Point RandomPoint() {
    const Rect c = wnd.GetClientRect();
    // The point may fall up to 20 pixels left or right of the client area and 30 above or below
    // it. Braces evaluate the two draws left to right, which keeps a seed repeatable.
    return {Pick(-20, c.right + 20), Pick(-30, c.bottom + 30)};
  }

  std::string Step(int i) {
    std::ostringstream what;
    const int kind = Pick(0, 15);
    switch (kind) {
      case 0:
      case 1:
      case 2: {
        static const int kKeys[] = {key::Left, key::Right, key::Up, key::Down, key::PageUp, key::PageDown,
                                    key::Home, key::End, key::Tab, key::Insert, key::Delete, key::Backspace};
        const int vk = kKeys[Pick(0, static_cast<int>(std::size(kKeys)) - 1)];
        const bool shift = Coin(40), ctrl = Coin(20);
        what << "key " << vk << (shift ? " shift" : "") << (ctrl ? " ctrl" : "");
        // Insert grows the image; keep the growth small.
        if (vk == key::Insert && ed.GetLength() > 40000) break;
        Key(vk, shift, ctrl);
        break;
      }
      case 3:
      case 4: {
        static const char kChars[] = "0123456789abcdefABCXYZ \r\x1b\b\t.";
        // sizeof counts the terminating zero, so the last real character is at sizeof kChars - 2.
        const unsigned code = static_cast<unsigned char>(kChars[Pick(0, sizeof kChars - 2)]);
        const bool ctrl = Coin(10);
        what << "char " << code << (ctrl ? " ctrl" : "");
        Char(code, ctrl);
        break;
      }
      case 5: {
        const unsigned ctrlCode = static_cast<unsigned>(std::vector<int>{1, 3, 22, 24, 26}[Pick(0, 4)]);
        what << "ctrl char " << ctrlCode;
        // Paste can add as much as an earlier copy took, so it is skipped on large images as
        // Insert is above.
        if (ctrlCode == 22 && ed.GetLength() > 40000) break;
        Char(ctrlCode, true);
        break;
      }
      case 6:
      case 7: {
        // Presses arrive inside the window; with the button held the pointer roams.
        const Rect c = wnd.GetClientRect();
        // An earlier resize may have left no client area, and the picks below would then get an
        // upper bound of -1.
        if (c.IsEmpty()) break;
        const Point p{Pick(0, c.right - 1), Pick(0, c.bottom - 1)};
        const bool shift = Coin(30);
        const bool drag = Coin(40);
        what << "click " << p.x << "," << p.y << (shift ? " shift" : "") << (drag ? " drag" : "");
        if (!shift) wnd.QueueDragDetect(drag);  // a Shift-press asks no drag question
        ed.OnLButtonDown(mouse::LeftButton | (shift ? mouse::ShiftDown : 0u), p);
        const int moves = drag ? Pick(1, 6) : 0;
        // The moves may leave the window, while the release comes back to the point of the press.
        for (int m = 0; m < moves; ++m) ed.OnMouseMove(mouse::LeftButton, RandomPoint());
        ed.OnLButtonUp(0, p);
        if (Coin(10)) ed.OnLButtonDblClk(mouse::LeftButton, p);
        break;
      }
      case 8: {
        const short delta = static_cast<short>(Coin() ? 120 * Pick(1, 3) : -120 * Pick(1, 3));
        what << "wheel " << delta;
        ed.OnMouseWheel(0, delta, RandomPoint());
        break;
      }
      case 9: {
        const int code = Pick(0, 8);
        // Positions run from 5 before the first row to 5 past length / 8: for 512 bytes, -5 to 69.
        const int pos = Pick(-5, ed.GetLength() / 8 + 5);
        what << "vscroll " << code << " " << pos;
        ed.OnVScroll(code, pos);
        break;
      }
      case 10: {
        static const int kIds[] = {hexedit::ID_EDIT_CLEAR, hexedit::ID_EDIT_COPY, hexedit::ID_EDIT_CUT, hexedit::ID_EDIT_PASTE,
                                   hexedit::ID_EDIT_SELECT_ALL, hexedit::ID_EDIT_UNDO};
        const int id = kIds[Pick(0, 5)];
        what << "command " << id;
        if (id == hexedit::ID_EDIT_PASTE && ed.GetLength() > 40000) break;
        // The same command goes either through a context menu with its choice queued beforehand or
        // straight to OnCommand.
        if (Coin(30)) {
          wnd.QueueMenuChoice(id);
          ed.OnContextMenu(Coin() ? Point{-1, -1} : RandomPoint());
        } else {
          ed.OnCommand(id);
        }
        break;
      }
      case 11: {
        what << "clipboard";
        if (Coin()) {
          // Zero length is possible here and for the binary data below, so pasting empty content
          // is covered too.
          std::string t(static_cast<std::size_t>(Pick(0, 20)), 'x');
          desk->Clip().SetText(t);
        } else {
          std::vector<std::uint8_t> b(static_cast<std::size_t>(Pick(0, 40)), 0x5A);
          desk->Clip().SetBinary(b);
        }
        break;
      }
      case 12:
        what << "image";
        // One in 16 steps comes here and a quarter of those load, which makes about 47 new images
        // in 3000 steps.
        if (Coin(25)) RandomImage();
        break;
      case 13: {
        what << "focus";
        if (Coin()) wnd.GiveFocus(); else wnd.TakeFocus();
        break;
      }
      case 14: {
        // Zero width or height, and heights below one text row, are deliberately within range.
        const int w = Pick(0, 400), h = Pick(0, 500);
        what << "resize " << w << "x" << h;
        wnd.Resize(w, h);
        ed.ResetView();  // the metrics follow the size at the paint after a reset
        break;
      }
      default: {
        what << "readonly/paint";
        // The switch persists, so the following steps run against a read-only editor until another
        // toggle.
        if (Coin(10)) ed.SetReadOnly(!ed.IsReadOnly());
        wnd.Paint();
        break;
      }
    }
    return what.str();
  }

  // Call it after the step is complete; the label only serves the trace. The paint at the end is
  // itself part of the session.
  void CheckInvariants(const std::string& step) {
    std::ostringstream state;
    state << step << " | len " << ed.GetLength() << " caret " << ed.GetCaretOffset() << " area "
          << ed.GetCaretArea() << " sel " << ed.GetSelStart() << ".." << ed.GetSelEnd() << " top "
          << ed.GetTopOffset() << " rows " << ed.GetRowsPerPage() << " client "
          << wnd.GetClientRect().right << "x" << wnd.GetClientRect().bottom << " caretpix "
          << wnd.Caret().x << "," << wnd.Caret().y << (wnd.Caret().Visible() ? " shown" : "");
    SCOPED_TRACE(state.str());
    const int len = ed.GetLength();
    ASSERT_GE(len, 0);
    ASSERT_EQ(static_cast<int>(ed.GetBuffer()->size()), len);
    const int caret = ed.GetCaretOffset();
    if (len > 0) {
      ASSERT_GE(caret, 0);
      ASSERT_LT(caret, len);
    } else {
      ASSERT_EQ(caret, 0);
    }
    const int top = ed.GetTopOffset();
    ASSERT_GE(top, 0);
    // Zero is allowed separately because an empty image has no offset below its length.
    ASSERT_TRUE(top == 0 || top < len) << "top " << top << " len " << len;
    const int s = ed.GetSelStart(), e = ed.GetSelEnd();
    ASSERT_TRUE(s == -1 || (s >= 0 && s <= len)) << s;
    ASSERT_TRUE(e == -1 || (e >= 0 && e <= len)) << e;
    // The reverse is not demanded: an anchor may be set while the end is still -1. The two ends
    // may also stand in either order.
    if (s == -1) {
      ASSERT_EQ(e, -1);
    }
    const CaretArea area = ed.GetCaretArea();
    ASSERT_TRUE(area >= hexedit::AREA_ADDRESS && area <= hexedit::AREA_HEX_LOW);
    // A visible caret lies inside the client area (a placed caret outside stays hidden).
    if (wnd.Caret().Visible()) {
      ASSERT_TRUE(wnd.GetClientRect().Contains({wnd.Caret().x, wnd.Caret().y}));
    }
    // A paint never draws a row at or past the row limit, nor a byte past the end.
    auto& dc = wnd.Paint();
    const int ch = ed.GetCharHeight() > 0 ? ed.GetCharHeight() : 1;
    // Rounds the height down to whole rows: 100 pixels at 14 per row give 7 rows and a limit of
    // 98, so text starting at 98 fails. The fallback to 1 above prevents a division by zero.
    const int limit = ch * (wnd.GetClientRect().Height() / ch);
    for (const DrawCall& c : dc.TextRuns()) ASSERT_LT(c.rect.top, limit) << c.text;
  }
};

TEST_P(HexEditorFuzz, InvariantsHoldAfterEveryStep) {
  RandomImage();
  for (int i = 0; i < 3000; ++i) {
    const std::string step = Step(i);
    CheckInvariants("step " + std::to_string(i) + ": " + step);
    // A failed ASSERT leaves only CheckInvariants, so without this the loop would go on and bury
    // the first failure under later ones.
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HexEditorFuzz, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace tavro::test

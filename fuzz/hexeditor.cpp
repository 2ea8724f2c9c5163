// SPDX-License-Identifier: GPL-3.0-or-later
// The hex editor driven by input-decoded events over the fake window: keys
// with modifiers, characters, clicks and drags, the wheel, scroll requests,
// edit commands (direct and from the context menu), clipboard contents,
// focus, resizes, read-only, paints, the owner's caret and selection calls
// with any numbers, and the image calls the view controller makes for a
// device operation. After every event the control's invariants hold: the caret on a byte (0 when empty),
// the view top on a byte, selection ends -1 or within 0..length, the length
// never shrinking, no byte changed by navigation or while read-only, a
// snapshot never changed behind its holder, a shown caret inside the window,
// and no paint drawing a row past the window's last whole row.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hexedit/HexEditor.h"
#include "platform/Keys.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeWindow.h"

using namespace tavro::hexedit;

namespace {

using namespace tavro;
using namespace tavro::platform;

// The growing edits double the image at most per event: a ceiling keeps one
// input's work bounded (the editor refuses growth past it, which is fuzzed too).
constexpr int kCeiling = 1 << 16;

// TAVRO_FUZZ_TRACE=1: each event and the state after it on stderr, to turn a
// finding into a unit test.
bool g_trace = false;

[[noreturn]] void Fail(const char* what, int a, int b) {
  std::fprintf(stderr, "hexeditor invariant broken: %s (%d, %d)\n", what, a, b);
  std::abort();
}
#define CHECK(cond, a, b)               \
  do {                                  \
    if (!(cond)) Fail(#cond, (a), (b)); \
  } while (0)

struct Harness {
  fake::ScopedFakeDesktop desk;
  CHexEditor ed;
  fake::FakeWindow wnd;
  FuzzedDataProvider& in;
  bool edits = false;
  struct {
    int x, y, creates;
    bool valid;
  } sizedCaret{0, 0, 0, false};

  Harness(FuzzedDataProvider& input, int w, int h) : wnd(w, h), in(input) {
    wnd.Attach(&ed);
    ed.Attach(wnd);
    ed.SetClipboard(&desk->Clip());
  }

  // The calls the view controller makes around a device operation (a new
  // image, the busy state, reading the image back), between any two events.
  bool OwnerImageCall() {
    const int what = in.ConsumeIntegralInRange<int>(0, 5);
    const int n = in.ConsumeIntegralInRange<int>(0, 700);
    const int offset = in.ConsumeIntegralInRange<int>(-2, ed.GetLength() + 2);
    const bool flag = in.ConsumeBool();
    edits = what == 1 || what == 2;
    switch (what) {
      case 0: {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n), static_cast<std::uint8_t>(n));
        ed.SetData(bytes.data(), bytes.size());
        if (flag) ed.ResetView();
        break;
      }
      case 1: ed.InsertBytes(offset, n % 65); break;
      case 2: ed.SetReadOnly(flag); break;
      case 3: ed.ResetView(); break;
      case 4: {
        CHexEditor::Image image = ed.GetBuffer();
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(n));
        ed.GetData(copy.data(), n);
        (void)image;
        break;
      }
      default: ed.Repaint(); break;
    }
    return what == 0;
  }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(ed.GetLength()));
    ed.GetData(v.data(), static_cast<int>(v.size()));
    return v;
  }

  void LoadImage() {
    static const int kSizes[] = {0, 1, 7, 8, 9, 16, 100, 191, 192, 193, 256, 512, 2048, 16384};
    const int n = in.ConsumeBool() ? kSizes[in.ConsumeIntegralInRange<int>(0, 13)]
                                   : in.ConsumeIntegralInRange<int>(0, 300);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    const std::uint8_t seed = in.ConsumeIntegral<std::uint8_t>();
    for (int i = 0; i < n; ++i)
      bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed + i * 37);
    ed.SetData(bytes.data(), bytes.size());
    if (in.ConsumeIntegralInRange<int>(0, 9) < 7) ed.ResetView();
  }

  Point AnyPoint() {
    const Rect c = wnd.GetClientRect();
    return {in.ConsumeIntegralInRange<int>(-20, c.right + 20),
            in.ConsumeIntegralInRange<int>(-30, c.bottom + 30)};
  }

  void Modifiers(bool shift, bool ctrl) {
    wnd.SetKeyDown(key::Shift, shift);
    wnd.SetKeyDown(key::Control, ctrl);
  }

  // One event; returns true when it replaced the image (length may shrink).
  // edits is left false for events that must not change a byte.
  bool Step() {
    edits = false;
    const int kind = in.ConsumeIntegralInRange<int>(0, 16);
    if (g_trace) std::fprintf(stderr, "event %d\n", kind);
    switch (kind) {
      case 0:
      case 1:
      case 2: {
        static const int kKeys[] = {key::Left,   key::Right,  key::Up,    key::Down,   key::PageUp,  key::PageDown,
                                    key::Home,   key::End,    key::Tab,   key::Insert, key::Delete, key::Backspace,
                                    key::Enter, key::Escape, key::Space, 'A',       'C',       'V',
                                    'X',       'Z',       key::F1,    key::Shift};
        const int vk = kKeys[in.ConsumeIntegralInRange<int>(0, sizeof kKeys / sizeof *kKeys - 1)];
        edits = vk == key::Insert || vk == key::Delete || vk == key::Backspace || (vk >= 'A' && vk <= 'Z');
        Modifiers(in.ConsumeBool(), in.ConsumeIntegralInRange<int>(0, 4) == 0);
        ed.OnKeyDown(vk, in.ConsumeIntegralInRange<unsigned>(1, 3), 0);
        Modifiers(false, false);
        return false;
      }
      case 3:
      case 4: {
        // Mostly the characters that mean something here, sometimes any.
        static const char kChars[] = "0123456789abcdefABCDEFXYZxyz \r\x1b\b\t.~";
        const unsigned code =
            in.ConsumeIntegralInRange<int>(0, 7) == 0
                ? in.ConsumeIntegral<std::uint16_t>()
                : static_cast<unsigned char>(
                      kChars[in.ConsumeIntegralInRange<int>(0, sizeof kChars - 2)]);
        edits = true;
        Modifiers(false, in.ConsumeIntegralInRange<int>(0, 9) == 0);
        ed.OnChar(code, 1, 0);
        Modifiers(false, false);
        return false;
      }
      case 5: {
        static const unsigned kCtrl[] = {1, 3, 22, 24, 26};
        edits = true;
        Modifiers(false, true);
        ed.OnChar(kCtrl[in.ConsumeIntegralInRange<int>(0, 4)], 1, 0);
        Modifiers(false, false);
        return false;
      }
      case 6:
      case 7: {
        // A press inside the window; with the button held the pointer roams.
        const Rect c = wnd.GetClientRect();
        if (c.IsEmpty()) return false;
        const Point p{in.ConsumeIntegralInRange<int>(0, c.right - 1),
                      in.ConsumeIntegralInRange<int>(0, c.bottom - 1)};
        const bool shift = in.ConsumeIntegralInRange<int>(0, 9) < 3;
        const bool drag = in.ConsumeBool();
        if (!shift) wnd.QueueDragDetect(drag);  // a Shift-press asks no drag question
        ed.OnLButtonDown(mouse::LeftButton | (shift ? mouse::ShiftDown : 0u), p);
        const int moves = drag ? in.ConsumeIntegralInRange<int>(1, 6) : 0;
        for (int m = 0; m < moves; ++m) ed.OnMouseMove(mouse::LeftButton, AnyPoint());
        if (in.ConsumeIntegralInRange<int>(0, 9) == 0) wnd.LoseCapture();
        ed.OnLButtonUp(0, in.ConsumeBool() ? p : AnyPoint());
        if (in.ConsumeIntegralInRange<int>(0, 9) == 0) ed.OnLButtonDblClk(mouse::LeftButton, p);
        return false;
      }
      case 8: {
        const short delta = in.ConsumeBool()
                                ? static_cast<short>(120 * in.ConsumeIntegralInRange<int>(-3, 3))
                                : in.ConsumeIntegral<short>();
        ed.OnMouseWheel(in.ConsumeBool() ? mouse::ControlDown : 0u, delta, AnyPoint());
        return false;
      }
      case 9: {
        const int code = in.ConsumeIntegralInRange<int>(0, 9);
        const int pos = in.ConsumeBool()
                            ? in.ConsumeIntegralInRange<int>(-5, ed.GetLength() / 8 + 5)
                            : in.ConsumeIntegral<int>();
        if (in.ConsumeBool())
          ed.OnVScroll(code, pos);
        else
          ed.OnHScroll(code, pos);
        return false;
      }
      case 10: {
        static const int kIds[] = {ID_EDIT_CLEAR,      ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE,
                                   ID_EDIT_SELECT_ALL, ID_EDIT_UNDO, 0,           12345};
        const int id = kIds[in.ConsumeIntegralInRange<int>(0, 7)];
        edits = id == ID_EDIT_CLEAR || id == ID_EDIT_CUT || id == ID_EDIT_PASTE;
        if (in.ConsumeIntegralInRange<int>(0, 9) < 3) {
          wnd.QueueMenuChoice(id);
          ed.OnContextMenu(in.ConsumeBool() ? Point{-1, -1} : AnyPoint());
        } else {
          ed.OnCommand(id);
        }
        return false;
      }
      case 11: {
        const int kind = in.ConsumeIntegralInRange<int>(0, 4);
        if (kind == 0) {
          desk->Clip().SetText(
              in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 40)));
        } else if (kind == 1) {
          desk->Clip().SetBinary(
              in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64)));
        } else if (kind == 2) {
          desk->Clip().Clear();
        } else {
          desk->Clip().FailSet(in.ConsumeBool());
          desk->Clip().FailGet(in.ConsumeIntegralInRange<int>(0, 3) == 0);
        }
        return false;
      }
      case 12:
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
          LoadImage();
          return true;
        }
        edits = true;
        if (in.ConsumeBool())
          ed.InsertBytes(in.ConsumeIntegralInRange<int>(-2, ed.GetLength() + 2),
                         in.ConsumeIntegralInRange<int>(-2, 64));
        else if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
          // Any ends from the owner: the control keeps them to -1 or 0..length.
          ed.SetSelection(in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>());
        } else if (in.ConsumeBool())
          ed.SetSelection(-1, -1);
        else
          ed.SetSelection(in.ConsumeIntegralInRange<int>(0, ed.GetLength()),
                          in.ConsumeIntegralInRange<int>(0, ed.GetLength()));  // the owner's ranges
        return false;
      case 13:
        if (in.ConsumeBool())
          wnd.GiveFocus();
        else
          wnd.TakeFocus();
        return false;
      case 16: return OwnerImageCall();
      case 14: {
        const int w = in.ConsumeIntegralInRange<int>(0, 400),
                  h = in.ConsumeIntegralInRange<int>(0, 500);
        const bool reset = in.ConsumeBool();
        if (g_trace) std::fprintf(stderr, "  resize %dx%d%s\n", w, h, reset ? " reset" : "");
        wnd.Resize(w, h);
        // The control leaves its caret where it is on a resize (the metrics
        // follow at the next reset): a caret shown before may now lie outside.
        sizedCaret = {wnd.Caret().x, wnd.Caret().y, wnd.CaretCreateCount(), true};
        if (reset) ed.ResetView();  // the metrics follow the size at the paint after a reset
        return false;
      }
      default:
        if (in.ConsumeIntegralInRange<int>(0, 9) == 0) ed.SetReadOnly(!ed.IsReadOnly());
        // The owner's caret calls, with any numbers.
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
          case 0: {
            const int offset = in.ConsumeBool()
                                   ? in.ConsumeIntegralInRange<int>(-2, ed.GetLength() + 2)
                                   : in.ConsumeIntegral<int>();
            ed.SetCaret(offset, static_cast<CaretArea>(in.ConsumeIntegralInRange<int>(0, 3)));
            break;
          }
          case 1:
            ed.PlaceCaret(in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-20, ed.GetLength() + 20)
                                           : in.ConsumeIntegral<int>());
            break;
          case 2:
            if (in.ConsumeBool())
              ed.MoveCaret(in.ConsumeIntegralInRange<int>(-2, 2), in.ConsumeIntegralInRange<int>(-3, 3));
            else
              ed.MoveCaret(in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>());
            break;
          default: break;
        }
        CheckPaint();
        return false;
    }
  }

  void CheckPaint() {
    auto& dc = wnd.Paint();
    const int ch = ed.GetCharHeight() > 0 ? ed.GetCharHeight() : 1;
    const int limit = ch * (wnd.GetClientRect().Height() / ch);
    for (const fake::DrawCall& c : dc.TextRuns()) CHECK(c.rect.top < limit, c.rect.top, limit);
  }

  void CheckInvariants() {
    const int len = ed.GetLength();
    if (g_trace)
      std::fprintf(
          stderr, "  len %d caret %d area %d sel %d..%d top %d client %dx%d caret %d,%d%s ro %d\n",
          len, ed.GetCaretOffset(), ed.GetCaretArea(), ed.GetSelStart(), ed.GetSelEnd(),
          ed.GetTopOffset(), wnd.GetClientRect().right, wnd.GetClientRect().bottom, wnd.Caret().x,
          wnd.Caret().y, wnd.Caret().Visible() ? " shown" : "", ed.IsReadOnly() ? 1 : 0);
    CHECK(len >= 0, len, 0);
    CHECK(static_cast<int>(ed.GetBuffer()->size()) == len, static_cast<int>(ed.GetBuffer()->size()),
          len);
    const int caret = ed.GetCaretOffset();
    if (len > 0)
      CHECK(caret >= 0 && caret < len, caret, len);
    else
      CHECK(caret == 0, caret, len);
    const int top = ed.GetTopOffset();
    CHECK(top >= 0 && (top == 0 || top < len), top, len);
    const int s = ed.GetSelStart(), e = ed.GetSelEnd();
    CHECK(s == -1 || (s >= 0 && s <= len), s, len);
    CHECK(e == -1 || (e >= 0 && e <= len), e, len);
    CHECK(s != -1 || e == -1, s, e);
    const CaretArea area = ed.GetCaretArea();
    CHECK(area >= AREA_ADDRESS && area <= AREA_HEX_LOW, area, 0);
    if (sizedCaret.valid && (sizedCaret.x != wnd.Caret().x || sizedCaret.y != wnd.Caret().y ||
                             sizedCaret.creates != wnd.CaretCreateCount()))
      sizedCaret.valid = false;  // placed again since the resize
    if (wnd.Caret().Visible() && !sizedCaret.valid)
      CHECK(wnd.GetClientRect().Contains({wnd.Caret().x, wnd.Caret().y}), wnd.Caret().x,
            wnd.Caret().y);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* trace = std::getenv("TAVRO_FUZZ_TRACE");
  g_trace = trace != nullptr && *trace != '\0' && *trace != '0';
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in, in.ConsumeIntegralInRange<int>(0, 400), in.ConsumeIntegralInRange<int>(0, 500));
  h.ed.SetMaxLength(in.ConsumeIntegralInRange<int>(0, 7) == 0
                        ? in.ConsumeIntegralInRange<int>(0, 600)
                        : kCeiling);
  h.LoadImage();
  if (in.ConsumeBool()) h.wnd.GiveFocus();
  if (g_trace) {
    std::fprintf(stderr, "start: client %dx%d%s\n", h.wnd.GetClientRect().right,
                 h.wnd.GetClientRect().bottom, h.wnd.HasFocus() ? " focused" : "");
    h.CheckInvariants();
  }

  // A snapshot taken now keeps its bytes whatever the editor does later.
  const CHexEditor::Image snapshot = h.ed.GetBuffer();
  const std::vector<std::uint8_t> snapshotCopy = *snapshot;

  for (int step = 0; step < 400 && in.remaining_bytes() > 0; ++step) {
    const int before = h.ed.GetLength();
    const bool readOnly = h.ed.IsReadOnly();
    const std::vector<std::uint8_t> bytesBefore = h.Bytes();
    const std::size_t stepsBefore = h.ed.ImageModel().UndoSteps();
    const bool replaced = h.Step();
    h.CheckInvariants();
    // Only an undo (of an insert) takes bytes away; it leaves one step fewer.
    const bool undone = h.ed.ImageModel().UndoSteps() < stepsBefore;
    if (!replaced && !undone) {
      CHECK(h.ed.GetLength() >= before, h.ed.GetLength(), before);
      // Moving, selecting, scrolling, copying and painting change no byte;
      // nothing does while the image is read-only.
      if (readOnly || !h.edits) CHECK(h.Bytes() == bytesBefore, h.ed.GetLength(), before);
    }
  }
  h.CheckPaint();
  h.CheckInvariants();
  CHECK(*snapshot == snapshotCopy, static_cast<int>(snapshot->size()),
        static_cast<int>(snapshotCopy.size()));
  return 0;
}

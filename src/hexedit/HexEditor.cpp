// SPDX-License-Identifier: GPL-3.0-or-later
// CHexEditor: construction, the image, metrics.
#include "hexedit/HexEditor.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <new>

#include "hexedit/HexEditorLayout.h"
#include "platform/Desktop.h"
#include "res/Resources.h"

namespace tavro::hexedit {

using namespace platform;

namespace {

// Stands in until Attach: every service does nothing and the client is empty.
class NullWindow final : public Window {
 public:
  Rect GetClientRect() override { return {}; }
  Rect GetWindowRect() override { return {}; }
  void SetWindowRect(const Rect&) override {}
  Point ClientToScreen(Point p) override { return p; }
  void Invalidate(bool) override {}
  void RepaintNow() override {}
  // With no context EnsureMetrics(nullptr) fails and the metrics stay dirty, so they are measured
  // once a real window is attached.
  std::unique_ptr<DrawContext> MeasuringContext() override { return nullptr; }
  void CreateCaret(int, int) override {}
  void DestroyCaret() override {}
  void SetCaretPos(int, int) override {}
  void ShowCaret() override {}
  void HideCaret() override {}
  void SetScrollInfo(ScrollBar, const ScrollInfo&, bool) override {}
  void SetScrollPos(ScrollBar, int, bool) override {}
  void EnableScrollBar(ScrollBar, bool) override {}
  void SetCapture() override {}
  void ReleaseCapture() override {}
  bool HasCapture() override { return false; }
  void SetFocus() override {}
  bool HasFocus() override { return false; }
  bool DetectDrag(Point) override { return false; }
  bool IsKeyDown(int) override { return false; }
  int ShowPopupMenu(const std::vector<MenuItem>&, Point) override { return 0; }
  bool StartTimer(unsigned, unsigned) override { return false; }
  void StopTimer(unsigned) override {}
  void SetCursor(Cursor) override {}
  void SetToolTip(const std::string&) override {}
  std::unique_ptr<ProgressControl> CreateProgressControl(bool) override { return nullptr; }
  void ForwardMouseToOwner(const OwnerMouseEvent&) override {}
};

// One object serves every unattached editor, which works because it holds no state.
NullWindow g_nullWindow;

// A zero-filled block of n bytes, or nullptr when memory is short.
std::shared_ptr<std::vector<std::uint8_t>> NewBlock(std::size_t n) {
  // A size beyond what a vector can hold throws length_error rather than bad_alloc. Both become
  // nullptr, which callers test before they change anything.
  try {
    return std::make_shared<std::vector<std::uint8_t>>(n, std::uint8_t{0});
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

}  // namespace

std::vector<MenuItem> HexEditorMenu() {
  std::vector<MenuItem> items;
  // An entry with id 0 has no command, so its text is left empty instead of being looked up.
  for (const res::MenuItemRes& r : res::HexEditorMenu())
    items.push_back({r.id, r.id == 0 ? std::string() : res::Tr(r.text), r.id == 0, !r.grayed});
  return items;
}

CHexEditor::CHexEditor() : m_pData(NewBlock(512)) {
  m_fontHex.face = "Courier New";
  m_fontHex.height = -12;
  // An empty buffer replaces a failed allocation, so m_pData is never null. The length is then
  // read from the block and becomes 0, and CanEdit refuses edits.
  if (!m_pData) m_pData = std::make_shared<Buffer>();
  m_nLength = static_cast<int>(m_pData->size());
}

CHexEditor::~CHexEditor() { AssertUiThread(); }

void CHexEditor::AssertUiThread() const {
  assert(OnUiThread() && "CHexEditor: user-interface thread only");
}

// Clearing the flag after the paint would lose a request made during it, and a nested entry would
// see the old flag and paint again.
void CHexEditor::FlushRepaint() {
  if (!m_bRepaintPending) return;
  m_bRepaintPending = false;  // before the paint, which may call back into the control
  Wnd().RepaintNow();
}

// Never null, so handlers can call the window without testing for one.
Window& CHexEditor::Wnd() const { return m_pWnd ? *m_pWnd : g_nullWindow; }

Clipboard& CHexEditor::Clip() {
  return m_pClipboard ? *m_pClipboard : CurrentDesktop().GetClipboard();
}

void CHexEditor::Attach(Window& window) {
  Entry e(*this);
  m_pWnd = &window;
}

void CHexEditor::SetClipboard(Clipboard* clipboard) {
  Entry e(*this);
  m_pClipboard = clipboard;
}

// ---- the image -----------------------------------------------------------------

bool CHexEditor::SetData(const std::uint8_t* src, std::size_t size) {
  Entry e(*this);
  // The INT_MAX test comes before size is narrowed to int below. A null src is accepted only with
  // size 0, which gives an empty image.
  if (size > static_cast<std::size_t>(INT_MAX) || (size > 0 && src == nullptr)) return false;
  if (size > static_cast<std::size_t>(m_nMaxLength)) return false;
  // The new block is filled before m_pData is replaced. A failure therefore leaves the control as
  // it was, and src may even point into the current image.
  std::shared_ptr<Buffer> block = NewBlock(size);
  if (!block) return false;
  if (size > 0) std::memcpy(block->data(), src, size);
  m_pData = std::move(block);
  m_bShared = false;
  m_nLength = static_cast<int>(size);
  m_nCaretOffset = 0;
  m_nCaretX = m_nCaretY = 0;
  m_nCaretArea = AREA_HEX_HIGH;
  m_nTopOffset = 0;
  m_bMetricsDirty = true;
  // Comes last because it shows the caret from the stored position and may measure, which uses the
  // new length and top offset. It also requests the repaint.
  SetSelectionImpl(-1, -1);
  return true;
}

int CHexEditor::GetData(std::uint8_t* dest, int capacity) const {
  AssertUiThread();
  // With 512 bytes held, a capacity of 16 copies 16 and still returns 512. A negative capacity
  // counts as 0, and a null dest copies nothing, so a caller can ask for the length first.
  int n = std::min(std::max(capacity, 0), m_nLength);
  if (n > 0 && dest) std::memcpy(dest, m_pData->data(), static_cast<std::size_t>(n));
  return m_nLength;
}

void CHexEditor::ResetView() {
  Entry e(*this);
  ResetViewImpl();
}

void CHexEditor::ResetViewImpl() {
  m_nCaretArea = AREA_HEX_HIGH;
  m_nCaretOffset = 0;
  m_nCaretX = m_nCaretY = 0;
  m_nTopOffset = 0;
  m_bMetricsDirty = true;
  SetSelectionImpl(-1, -1);
}

CHexEditor::Image CHexEditor::GetBuffer() const {
  AssertUiThread();
  // The flag is not cleared when the reader drops its snapshot, so the next write through
  // WritableBytes copies once even then.
  m_bShared = true;
  return m_pData;
}

int CHexEditor::GetLength() const {
  AssertUiThread();
  return m_nLength;
}

// Returns nullptr when the copy cannot be made, leaving the image unchanged. The pointer must not
// be kept, since SetData, an insert or a later copy replaces the block.
std::uint8_t* CHexEditor::WritableBytes() {
  if (m_bShared) {
    // A snapshot is out: write into a copy so the reader keeps what it took.
    std::shared_ptr<Buffer> copy;
    try {
      copy = std::make_shared<Buffer>(*m_pData);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    m_pData = std::move(copy);
    // The copy belongs to the control alone, so later edits write in place until GetBuffer is
    // called again.
    m_bShared = false;
  }
  return m_pData->data();
}

bool CHexEditor::InsertBytes(int offset, int count) {
  Entry e(*this);
  return InsertBytesImpl(offset, count);
}

bool CHexEditor::InsertBytesImpl(int offset, int count) {
  if (!CanEdit() || offset < 0 || offset > m_nLength || count < 0) return false;
  // Added in 64 bits, because a length near INT_MAX plus count would overflow an int before the
  // limit could be tested.
  long long grown = static_cast<long long>(m_nLength) + count;
  if (grown > m_nMaxLength) return false;
  std::shared_ptr<Buffer> block = NewBlock(static_cast<std::size_t>(grown));
  if (!block) return false;
  const std::uint8_t* old = m_pData->data();
  std::uint8_t* to = block->data();
  std::memcpy(to, old, static_cast<std::size_t>(offset));
  // Inserting 8 bytes at 100 into 512 copies 0..99 as they are and moves 100..511 to 108..519.
  // Bytes 100..107 keep the zeros from NewBlock.
  std::memcpy(to + offset + count, old + offset, static_cast<std::size_t>(m_nLength - offset));
  m_pData = std::move(block);
  m_bShared = false;
  m_nLength = static_cast<int>(grown);
  m_bMetricsDirty = true;
  SetSelectionImpl(-1, -1);
  return true;
}

void CHexEditor::DeleteRange(int start, int end) {
  // Deliberately removes nothing: the image keeps the chip's size.
}

void CHexEditor::Repaint() {
  Entry e(*this);
  RequestRepaint();
}

void CHexEditor::SetReadOnly(bool readOnly) {
  AssertUiThread();
  m_bReadOnly = readOnly;
}

bool CHexEditor::IsReadOnly() const {
  AssertUiThread();
  return m_bReadOnly;
}

void CHexEditor::SetMaxLength(int maxLength) {
  AssertUiThread();
  // A negative limit becomes 0. An image already longer than the new limit is kept, as only
  // SetData and InsertBytesImpl test it.
  m_nMaxLength = std::max(maxLength, 0);
}

// ---- metrics -----------------------------------------------------------------

bool CHexEditor::EnsureMetrics(DrawContext* dc) {
  if (!m_bMetricsDirty) return true;
  if (dc) {
    // Measures with the font selected in dc, so the caller must have selected the hex font. Only
    // the path below selects it itself.
    ComputeMetrics(*dc);
    return true;
  }
  // A handler needs the metrics before any paint: measure with the font now.
  std::unique_ptr<DrawContext> measure = Wnd().MeasuringContext();
  if (!measure) return false;
  measure->SelectFont(m_fontHex);
  ComputeMetrics(*measure);
  return true;
}

void CHexEditor::ComputeMetrics(DrawContext& dc) {
  // At least 1, so the division by the height below cannot be by zero, and a width of 0 still
  // means never measured.
  m_nCharWidth = std::max(dc.GetCharAdvance(U'0'), 1);
  m_nCharHeight = std::max(dc.GetTextExtent("0").cy, 1);
  // The extra cell is the gap after the address. With 4 digits, 8 bytes a row and a width of 7,
  // the hex starts at 5 * 7 = 35 and the characters at 35 + 168 = 203.
  m_nHexX = (m_bShowAddress ? AddressDigits() + 1 : 0) * m_nCharWidth;
  m_nCharsX = m_nHexX + (m_bShowHex ? 3 * m_nBytesPerRow * m_nCharWidth : 0);
  Rect client = Wnd().GetClientRect();
  m_nRowsPerPage = std::max(client.Height(), 0) / m_nCharHeight;
  m_bPartialRow = false;
  // When the window has room for more than the image, the page shrinks to the rows in use, rounded
  // up. For 20 bytes and 10 visible rows, 80 > 20 gives (20 + 7) / 8 = 3 rows, the last one
  // partial. An empty image gives 0 rows, which Page() counts as one.
  if (static_cast<long long>(m_nBytesPerRow) * m_nRowsPerPage > m_nLength) {
    m_nRowsPerPage = static_cast<int>((static_cast<long long>(m_nLength) + m_nBytesPerRow - 1) / m_nBytesPerRow);
    m_bPartialRow = (m_nLength % m_nBytesPerRow) != 0;
  }
  // Cleared before the scroll bars are set, so that a call back into the control does not measure
  // again. The bars come last because they need the page and cell sizes.
  m_bMetricsDirty = false;
  UpdateScrollBarsImpl();
}

CHexEditor::RowLayout CHexEditor::Layout() const {
  RowLayout l;
  l.cellW = CellW();
  l.cellH = CellH();
  l.bytesPerRow = m_nBytesPerRow;
  l.topOffset = m_nTopOffset;
  // The gap cell is left out here but is included in hexX.
  l.addressCells = m_bShowAddress ? AddressDigits() : 0;
  l.hexX = m_nHexX;
  l.charsX = m_nCharsX;
  l.showHex = m_bShowHex;
  l.showChars = m_bShowChars;
  return l;
}

// ---- state -------------------------------------------------------------------

#define HEX_GETTER(type, name, expr)                        \
  type CHexEditor::name() const {                           \
    AssertUiThread();                                       \
    return expr;                                            \
  }
// These return the stored values without measuring, so the metrics may be stale while
// IsMetricsDirty is true. The Point expression needs its outer parentheses, or the comma inside
// the braces would split the macro argument.
HEX_GETTER(int, GetCaretOffset, m_nCaretOffset)
HEX_GETTER(CaretArea, GetCaretArea, static_cast<CaretArea>(m_nCaretArea))
HEX_GETTER(Point, GetCaretPos, (Point{m_nCaretX, m_nCaretY}))
HEX_GETTER(int, GetSelStart, m_nSelStart)
HEX_GETTER(int, GetSelEnd, m_nSelEnd)
HEX_GETTER(int, GetTopOffset, m_nTopOffset)
HEX_GETTER(int, GetRowsPerPage, m_nRowsPerPage)
HEX_GETTER(bool, IsPartialRow, m_bPartialRow)
HEX_GETTER(bool, IsMetricsDirty, m_bMetricsDirty)
HEX_GETTER(int, GetCharWidth, m_nCharWidth)
HEX_GETTER(int, GetCharHeight, m_nCharHeight)
HEX_GETTER(int, GetHexX, m_nHexX)
HEX_GETTER(int, GetCharsX, m_nCharsX)
#undef HEX_GETTER

}  // namespace tavro::hexedit

// SPDX-License-Identifier: GPL-3.0-or-later
// CHexEditor: construction, the image, metrics.
#include "hexedit/HexEditor.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "hexedit/RowLayout.h"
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
  // With no context EnsureMetrics returns false and the metrics stay dirty, so the real window is
  // measured once it is attached.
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
  // 0 stands for no command chosen.
  int ShowPopupMenu(const std::vector<MenuItem>&, Point) override { return 0; }
  bool StartTimer(unsigned, unsigned) override { return false; }
  void StopTimer(unsigned) override {}
  void SetCursor(Cursor) override {}
  void SetToolTip(const std::string&) override {}
  std::unique_ptr<ProgressControl> CreateProgressControl(bool) override { return nullptr; }
  void ForwardMouseToOwner(const OwnerMouseEvent&) override {}
};

// One instance serves every editor without a window; NullWindow has no data of its own that they
// could share by mistake.
NullWindow g_nullWindow;

}  // namespace

std::vector<MenuItem> HexEditorMenu() {
  std::vector<MenuItem> items;
  // An entry with id 0 is a separator: it gets an empty text and skips the translation.
  for (const res::MenuItemRes& r : res::HexEditorMenu())
    items.push_back({r.id, r.id == 0 ? std::string() : res::Tr(r.text), r.id == 0, !r.grayed});
  return items;
}

CHexEditor::CHexEditor() : CHexEditor(std::make_unique<image::ByteImage>(), nullptr) {}

CHexEditor::CHexEditor(image::ByteImage& image) : CHexEditor(nullptr, &image) {}

// m_pOwnImage is declared before m_pImage, so it is already filled when the second initialiser
// reads it. Keep that order in the class.
CHexEditor::CHexEditor(std::unique_ptr<image::ByteImage> own, image::ByteImage* shown)
    : m_pOwnImage(std::move(own)), m_pImage(shown ? shown : m_pOwnImage.get()) {
  m_fontHex.face = "Courier New";
  m_fontHex.height = -12;
  // The listener holds this, which is why the destructor has to remove it.
  m_imageListener = m_pImage->AddListener([this](const image::ByteImage::Change& c) { OnImageChanged(c); });
}

CHexEditor::~CHexEditor() {
  AssertUiThread();
  // An owner's image outlives the control and would otherwise go on calling a dead object. The
  // control's own image still exists here, as members go after this body.
  m_pImage->RemoveListener(m_imageListener);
}

void CHexEditor::AssertUiThread() const {
  assert(OnUiThread() && "CHexEditor: user-interface thread only");
}

// Called when the outermost Entry ends. An Entry opened during the paint also ends at depth 0 and
// comes back here, where the cleared flag stops it unless something asked for another repaint.
void CHexEditor::FlushRepaint() {
  if (!m_bRepaintPending) return;
  m_bRepaintPending = false;  // before the paint, which may call back into the control
  Wnd().RepaintNow();
}

Window& CHexEditor::Wnd() const { return m_pWnd ? *m_pWnd : g_nullWindow; }

// The desktop's clipboard is looked up on each call, not kept.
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
  // Stays open across Replace, so the Entry in OnImageChanged is nested and the paint waits until
  // this one ends.
  Entry e(*this);
  // SetMaxLength keeps the limit at 0 or above, so the cast does not change it.
  if (size > static_cast<std::size_t>(m_nMaxLength)) return false;
  // The image's notice resets the view (OnImageChanged).
  return m_pImage->Replace(src, size);
}

int CHexEditor::GetData(std::uint8_t* dest, int capacity) const {
  AssertUiThread();
  // A negative capacity counts as 0. With 512 bytes and a capacity of 100, 100 are copied and 512
  // is returned; a null dest just asks for the length.
  int n = std::min(std::max(capacity, 0), Length());
  if (n > 0 && dest) std::memcpy(dest, m_pImage->Data(), static_cast<std::size_t>(n));
  return Length();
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
  // The rows per page and the scroll bars depend on the image length, so they are worked out
  // again.
  m_bMetricsDirty = true;
  SetSelectionImpl(-1, -1);
}

CHexEditor::Image CHexEditor::GetBuffer() const {
  AssertUiThread();
  return m_pImage->Share();
}

int CHexEditor::GetLength() const {
  AssertUiThread();
  return Length();
}

// Asks for no repaint itself: that comes with the image's Written notice in OnImageChanged.
bool CHexEditor::WriteByte(int offset, std::uint8_t value) { return m_pImage->Write(offset, &value, 1); }

void CHexEditor::OnImageChanged(const image::ByteImage::Change& change) {
  Entry e(*this);
  switch (change.kind) {
    case image::ByteImage::ChangeKind::Replaced:
      // A new image: caret to offset 0 on the high digit at (0, 0), view at
      // the top, selection cleared; all before anything is painted.
      ResetViewImpl();
      break;
    case image::ByteImage::ChangeKind::Inserted:
      // The caret offset and area stay.
      m_bMetricsDirty = true;
      // The old selection offsets could now cover other bytes.
      SetSelectionImpl(-1, -1);
      break;
    case image::ByteImage::ChangeKind::Removed:
      // An insert undone: the caret stays where it can.
      m_bMetricsDirty = true;
      // With 512 bytes left, a caret at 520 moves to 511; an empty image gives 0.
      m_nCaretOffset = std::clamp(m_nCaretOffset, 0, std::max(Length() - 1, 0));
      // Page() still uses the rows of the last measurement. With 100 bytes left and a page of 64,
      // a top of 64 is cut to 36, and the next line takes it down to the row start at 32.
      m_nTopOffset = std::clamp(m_nTopOffset, 0, std::max(LastTopOffset(), 0));
      m_nTopOffset -= m_nTopOffset % m_nBytesPerRow;
      SetSelectionImpl(-1, -1);
      break;
    // The length is the same, so metrics, caret and selection stay valid and a repaint is enough.
    case image::ByteImage::ChangeKind::Written:
    case image::ByteImage::ChangeKind::Marked:
      RequestRepaint();
      break;
  }
}

bool CHexEditor::InsertBytes(int offset, int count) {
  Entry e(*this);
  return InsertBytesImpl(offset, count);
}

bool CHexEditor::InsertBytesImpl(int offset, int count) {
  // An offset equal to the length appends. CanEdit also refuses an empty image, so the first bytes
  // must come through SetData or the image itself.
  if (!CanEdit() || offset < 0 || offset > Length() || count < 0) return false;
  // Added as long long, since the int sum could overflow near the default limit of 0x7FFFFFFF.
  if (static_cast<long long>(Length()) + count > m_nMaxLength) return false;
  // The image's notice clears the selection (OnImageChanged).
  return m_pImage->Insert(offset, count);
}

void CHexEditor::DeleteRange(int start, int end) {
  // Deliberately removes nothing: the image keeps the chip's size.
}

void CHexEditor::Repaint() {
  // The paint happens when this Entry ends, or at the end of the outer one if the call is nested.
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
  // An image already longer than the new limit is left as it is; only later loads and inserts are
  // refused.
  m_nMaxLength = std::max(maxLength, 0);
}

// ---- metrics -----------------------------------------------------------------

bool CHexEditor::EnsureMetrics(DrawContext* dc) {
  // A passed dc is measured with the font it has selected, so the caller must have selected
  // m_fontHex; without a dc the function borrows a context and selects the font itself.
  if (!m_bMetricsDirty) return true;
  if (dc) {
    ComputeMetrics(*dc);
    return true;
  }
  // A handler needs the metrics before any paint: measure with the font now.
  std::unique_ptr<DrawContext> measure = Wnd().MeasuringContext();
  // The metrics stay dirty and the next call tries again.
  if (!measure) return false;
  measure->SelectFont(m_fontHex);
  ComputeMetrics(*measure);
  return true;
}

void CHexEditor::ComputeMetrics(DrawContext& dc) {
  // At least 1, because the character height is a divisor below.
  m_nCharWidth = std::max(dc.GetCharAdvance(U'0'), 1);
  m_nCharHeight = std::max(dc.GetTextExtent("0").cy, 1);
  const RowLayout columns = RowLayout::Columns(m_nCharWidth, m_nBytesPerRow, m_bShowAddress ? AddressDigits() : 0,
                                              m_bShowHex, m_bShowChars);
  m_nHexX = columns.hexX;
  m_nCharsX = columns.charsX;
  Rect client = Wnd().GetClientRect();
  // Whole rows only: a client 100 high with rows of 15 gives 6.
  m_nRowsPerPage = std::max(client.Height(), 0) / m_nCharHeight;
  m_bPartialRow = false;
  const int length = Length();
  // The page has more room than the image needs, so it shrinks to the rows in use. With 20 bytes
  // and room for 10 rows of 8, 80 > 20 gives (20 + 7) / 8 = 3 rows, the last one partial as 20 % 8
  // is 4. An image that fills the page exactly keeps its row count. The long long arithmetic
  // avoids overflow with very long images.
  if (static_cast<long long>(m_nBytesPerRow) * m_nRowsPerPage > length) {
    m_nRowsPerPage = static_cast<int>((static_cast<long long>(length) + m_nBytesPerRow - 1) / m_nBytesPerRow);
    m_bPartialRow = (length % m_nBytesPerRow) != 0;
  }
  // Cleared before the scroll bars are updated, so an EnsureMetrics call from there returns at
  // once instead of measuring again.
  m_bMetricsDirty = false;
  UpdateScrollBarsImpl();
}

// Built anew on each call, so it follows the current top offset. CellW and CellH give at least 1
// even before the first measurement.
RowLayout CHexEditor::Layout() const {
  RowLayout l;
  l.cellW = CellW();
  l.cellH = CellH();
  l.bytesPerRow = m_nBytesPerRow;
  l.topOffset = m_nTopOffset;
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
// These return the stored values without measuring: while IsMetricsDirty is true the sizes,
// columns and row count may be out of date, and the character sizes are 0 before the first
// measurement. The Point expression needs its outer parentheses, as the comma inside the braces
// would otherwise split the macro argument.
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

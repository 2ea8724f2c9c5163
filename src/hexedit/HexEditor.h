// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CHexEditor: the self-painted hex editor, the view and controller of an
// EEPROM image (image::ByteImage): it shows the image as rows of offset, hex
// bytes and characters, eight bytes a row, and edits it in overwrite mode;
// only Insert and Paste grow it and nothing shrinks it. Whoever changes the
// image, the editor hears of it and repaints; a new image (Replace) resets its
// view as SetData does. Without an image of its owner's it keeps one of its
// own. No toolkit here: the control talks to a platform::Window (caret,
// scroll bars, capture, menus) and a platform::Clipboard, and a host forwards
// the window's events to it. The row geometry is RowLayout's.
//
// The bytes a verify found different (the image's DiffMarks) are drawn on a
// light red ground, dark red with white digits inside the selection; the
// mouse over one shows the chip's value beside the image's.
//
// Threads: user-interface thread only. Every member, the image calls
// included, is called on the thread that created the control; the host's
// events arrive there and a worker's results are marshalled there by the
// view controller. Nothing is locked: a Debug build asserts the thread at
// every public entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "hexedit/RowLayout.h"
#include "image/ByteImage.h"
#include "platform/Clipboard.h"
#include "platform/Control.h"
#include "platform/DrawContext.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Window.h"
#include "res/Resources.h"

namespace tavro::hexedit {

// The framework's edit command ids and the context menu (resource 131) live
// with the resources.
using res::ID_EDIT_CLEAR;
using res::ID_EDIT_COPY;
using res::ID_EDIT_CUT;
using res::ID_EDIT_PASTE;
using res::ID_EDIT_REDO;
using res::ID_EDIT_SELECT_ALL;
using res::ID_EDIT_UNDO;
using res::IDR_HEXEDIT_MENU;

// WM_GETDLGCODE answer: the control wants every key, Tab and arrows included.
inline constexpr int DLGC_WANTALLKEYS = 0x0004;

// The context menu (resource 131) as it stands in the resources, all items
// enabled; the control greys items per its state when it shows the menu.
std::vector<platform::MenuItem> HexEditorMenu();

class CHexEditor : public platform::ControlHandler {
 public:
  // A read-only snapshot of the image; it stays valid and unchanged however
  // the control's image changes afterwards.
  using Image = image::ByteImage::Snapshot;

  // Shows an image of its own: 512 zero bytes, caret in the address column.
  CHexEditor();
  // Shows and edits image, which must outlive the control.
  explicit CHexEditor(image::ByteImage& image);
  ~CHexEditor() override;
  CHexEditor(const CHexEditor&) = delete;
  CHexEditor& operator=(const CHexEditor&) = delete;

  // ---- binding ----------------------------------------------------------------
  // The window the control paints into; not owned.
  void Attach(platform::Window& window);
  // The clipboard for the edit commands; default (nullptr): the desktop's.
  void SetClipboard(platform::Clipboard* clipboard);

  // ---- the image --------------------------------------------------------------
  // The image shown; changes made to it directly show as the control's own do.
  image::ByteImage& ImageModel() const { return *m_pImage; }
  // Replaces the image by a copy of size bytes from src; caret to offset 0 on
  // the high digit at the position (0, 0), view at the top, selection cleared.
  // Returns false, with the control unchanged, when the block cannot be had
  // (larger than the control's limit, or out of memory).
  bool SetData(const std::uint8_t* src, std::size_t size);
  // Copies min(capacity, length) bytes into dest; returns the full length.
  int GetData(std::uint8_t* dest, int capacity) const;
  void ResetView();
  // A snapshot of the whole image (no copy is made until the image is edited).
  Image GetBuffer() const;
  int GetLength() const;
  // Inserts count zero bytes before offset (0 <= offset <= length) and clears
  // the selection. Returns false, changing nothing, for a bad offset or count,
  // a length past the limit, no memory, or a read-only or empty image.
  bool InsertBytes(int offset, int count);
  // The removal step of Delete, Cut and Backspace: removes nothing.
  void DeleteRange(int start, int end);
  // Paints the whole control now.
  void Repaint();

  // While set, typing, Backspace, Insert, Paste, Cut and Delete change
  // nothing; navigation, selection and Copy still work (used while a device
  // operation owns the image).
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;
  // The longest image the control takes (default and ceiling INT_MAX bytes);
  // SetData and growing edits past it are refused.
  void SetMaxLength(int maxLength);

  // ---- caret, selection, scrolling ------------------------------------------
  void PlaceCaret(int offset);
  void SetSelection(int start, int end);
  void MoveCaret(int dx, int dy);
  // Puts the caret on offset in area and places it (for the owner and tests).
  void SetCaret(int offset, CaretArea area);
  // Goes to the byte at offset: the caret on it (in the hex column unless it
  // is in the characters), no selection, its row scrolled into view.
  void ShowOffset(int offset);
  // Selects [start, end) (a match found) with the caret on start, scrolled
  // into view as ShowOffset does.
  void SelectBytes(int start, int end);
  // On a hit sets the caret offset and area and returns true; row gets the row.
  bool HitTest(platform::Point p, int* row = nullptr);
  void UpdateScrollBars();
  int OnGetDlgCode() const { return DLGC_WANTALLKEYS; }
  // The paint covers the whole client area: the background is never erased.
  bool OnEraseBkgnd() const { return true; }

  // ---- platform::ControlHandler ----------------------------------------------
  void OnPaint(platform::DrawContext& dc) override;
  void OnSize(int width, int height) override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  bool OnKeyDown(int virtualKey, unsigned repeat, unsigned flags) override;
  void OnChar(unsigned code, unsigned repeat, unsigned flags) override;
  void OnLButtonDown(unsigned keyFlags, platform::Point p) override;
  void OnLButtonUp(unsigned keyFlags, platform::Point p) override;
  void OnLButtonDblClk(unsigned keyFlags, platform::Point p) override;
  void OnMouseMove(unsigned keyFlags, platform::Point p) override;
  bool OnMouseWheel(unsigned keyFlags, short delta, platform::Point p) override;
  void OnVScroll(int code, int thumbPos) override;
  void OnHScroll(int code, int thumbPos) override;
  void OnContextMenu(platform::Point screenPoint) override;
  void OnCommand(int id) override;
  bool OnSetCursor() override;

  // Edit commands (the context menu's, Ctrl+C/V/X/Z and Delete).
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditClear();
  void OnEditSelectAll();
  // Take back and replay the image's last step (nothing while read-only).
  void OnEditUndo();
  void OnEditRedo();

  // ---- state, for the owner and tests ----------------------------------------
  int GetCaretOffset() const;
  CaretArea GetCaretArea() const;
  platform::Point GetCaretPos() const;  // m_nCaretX, m_nCaretY
  int GetSelStart() const;
  int GetSelEnd() const;
  int GetTopOffset() const;
  int GetRowsPerPage() const;
  int GetBytesPerRow() const { return m_nBytesPerRow; }
  bool IsPartialRow() const;
  bool IsMetricsDirty() const;
  int GetCharWidth() const;
  int GetCharHeight() const;
  int GetHexX() const;
  int GetCharsX() const;
  const platform::FontDesc& GetFont() const { return m_fontHex; }

 private:
  // Opens every public entry that may change the view: checks the thread and,
  // at the outermost entry's end, paints once however many changes asked for
  // a repaint. Public entries do not call one another (the *Impl members hold
  // the shared work); an entry opened inside another (the image's change
  // notice during an edit) leaves the paint to the outer one, so it comes
  // after the whole handler.
  class Entry {
   public:
    explicit Entry(CHexEditor& editor) : m_ed(editor) {
      editor.AssertUiThread();
      ++editor.m_nEntryDepth;
    }
    ~Entry() {
      if (--m_ed.m_nEntryDepth == 0) m_ed.FlushRepaint();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    CHexEditor& m_ed;
  };

  // Shows shown, or own when shown is null.
  CHexEditor(std::unique_ptr<image::ByteImage> own, image::ByteImage* shown);
  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
  // Debug builds stop a call from any thread but the creator's.
  void AssertUiThread() const;
  platform::Window& Wnd() const;
  void RequestRepaint() { m_bRepaintPending = true; }
  void FlushRepaint();
  bool EnsureMetrics(platform::DrawContext* dc);
  void ComputeMetrics(platform::DrawContext& dc);
  // The row geometry from the current metrics and view top.
  RowLayout Layout() const;
  // A window less than a row high still pages by one row, so no step passes the end.
  int Page() const { return (m_nRowsPerPage > 0 ? m_nRowsPerPage : 1) * m_nBytesPerRow; }
  int LastTopOffset() const { return Length() - Page(); }
  bool HexArea() const { return m_nCaretArea == AREA_HEX_HIGH || m_nCaretArea == AREA_HEX_LOW; }
  bool CanEdit() const { return !m_bReadOnly && Length() > 0; }
  int AddressDigits() const { return m_bWideAddress ? 8 : 4; }
  int CellW() const { return m_nCharWidth > 0 ? m_nCharWidth : 1; }
  int CellH() const { return m_nCharHeight > 0 ? m_nCharHeight : 1; }
  int Length() const { return m_pImage->Length(); }
  // Writes one byte of the image; false when its copy cannot be had.
  bool WriteByte(int offset, std::uint8_t value);
  // The image's notice: the view follows what changed.
  void OnImageChanged(const image::ByteImage::Change& change);

  void CreateAddressCaret();
  void CreateCellCaret();
  void ShowStoredCaret();
  void PlaceCaretImpl(int offset);
  void ShowOffsetImpl(int offset);
  void SetSelectionImpl(int start, int end);
  void MoveCaretImpl(int dx, int dy);
  bool HitTestImpl(platform::Point p, int* row);
  void UpdateScrollBarsImpl();
  void VScrollImpl(int code, int thumbPos);
  void FinishScroll(int oldTop);
  bool InsertBytesImpl(int offset, int count);
  void ResetViewImpl();

  void PaintAddresses(platform::DrawContext& dc, const platform::Rect& client, int limitY);
  void PaintHexPlain(platform::DrawContext& dc, const platform::Rect& client, int limitY);
  void PaintCharsPlain(platform::DrawContext& dc, const platform::Rect& client, int limitY);
  // The highlighted hex (area AREA_HEX_HIGH) or character (AREA_CHARS) column.
  void PaintHighlighted(platform::DrawContext& dc, int area, int limitY);
  // The bytes the last verify found different, over what the columns drew.
  void PaintDifferences(platform::DrawContext& dc, int limitY);
  // The byte under a client point (hex or character column), or -1.
  int ByteAt(platform::Point p) const;
  // The hover text of a marked byte: the chip's value and the image's.
  void UpdateDifferenceTip(platform::Point p);

  void EditCopyImpl();
  void EditCutImpl();
  void EditPasteImpl();
  void EditClearImpl();
  void EditSelectAllImpl();
  platform::Clipboard& Clip();

  const std::thread::id m_uiThread = std::this_thread::get_id();
  platform::Window* m_pWnd = nullptr;
  platform::Clipboard* m_pClipboard = nullptr;
  bool m_bRepaintPending = false;
  int m_nEntryDepth = 0;
  bool m_bReadOnly = false;
  int m_nMaxLength = 0x7FFFFFFF;
  // The image: the owner's, or m_pOwnImage when none was given.
  std::unique_ptr<image::ByteImage> m_pOwnImage;
  image::ByteImage* m_pImage = nullptr;
  image::ByteImage::ListenerId m_imageListener = 0;

  // The view state, in the program's terms.
  int m_nTopOffset = 0;
  int m_nCaretOffset = 0;
  int m_nCaretArea = AREA_ADDRESS;
  int m_nSelStart = -1;
  int m_nSelEnd = -1;
  int m_nBytesPerRow = 8;
  int m_nRowsPerPage = 1;
  bool m_bShowAddress = true;
  bool m_bShowChars = true;
  bool m_bShowHex = true;
  bool m_bWideAddress = false;
  bool m_bKeyNavigating = false;
  bool m_bPartialRow = true;
  platform::FontDesc m_fontHex;
  int m_nCharHeight = 0;
  int m_nCharWidth = 0;
  bool m_bMetricsDirty = true;
  int m_nHexX = 0;
  int m_nCharsX = 0;
  int m_nAddressX = 0;
  int m_nCaretX = 0;
  int m_nCaretY = 0;
  int m_nTipOffset = -1;  // the marked byte whose hover text is set
};

}  // namespace tavro::hexedit

// SPDX-License-Identifier: GPL-3.0-or-later
// CHexEditor: edit commands, the clipboard forms and the context menu.
#include <algorithm>
#include <climits>
#include <new>

#include "hexedit/HexEditor.h"

namespace tavro::hexedit {

using namespace platform;

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void SetEnabled(std::vector<MenuItem>& items, int id, bool enabled) {
  for (MenuItem& item : items)
    if (!item.separator && item.id == id) item.enabled = enabled;
}

}  // namespace

void CHexEditor::OnEditCopy() {
  Entry e(*this);
  EditCopyImpl();
}

void CHexEditor::EditCopyImpl() {
  if (m_nSelStart == -1 || m_nSelEnd == -1) return;  // the clipboard keeps its contents
  const int start = std::clamp(std::min(m_nSelStart, m_nSelEnd), 0, Length());
  const int end = std::clamp(std::max(m_nSelStart, m_nSelEnd), 0, Length());
  const std::size_t n = static_cast<std::size_t>(end - start);
  const bool chars = m_nCaretArea == AREA_CHARS;
  std::vector<ClipboardItem> items(2);
  try {
    items[0].format = kFormatBinaryData;
    const std::uint8_t* bytes = m_pImage->Data();
    items[0].data.assign(bytes + start, bytes + end);
    items[1].format = kFormatText;
    std::vector<std::uint8_t>& text = items[1].data;
    text.reserve(chars ? n + 1 : 3 * n + 1);
    for (int i = start; i < end; ++i) {
      const std::uint8_t b = bytes[i];
      if (chars) {
        text.push_back((b >= 0x20 && b <= 0x7E) ? b : static_cast<std::uint8_t>('.'));
      } else {
        text.push_back(static_cast<std::uint8_t>(kDigits[b >> 4]));
        text.push_back(static_cast<std::uint8_t>(kDigits[b & 0xF]));
        text.push_back(static_cast<std::uint8_t>(' '));
      }
    }
    text.push_back(0);
  } catch (const std::bad_alloc&) {
    return;  // a block that cannot be had: nothing is offered
  }
  Clip().SetContents(items);
}

void CHexEditor::OnEditCut() {
  Entry e(*this);
  EditCutImpl();
}

void CHexEditor::EditCutImpl() {
  if (!CanEdit()) return;
  EditCopyImpl();
  DeleteRange(m_nSelStart, m_nSelEnd);  // removes nothing; the selection stays
  RequestRepaint();
}

void CHexEditor::OnEditClear() {
  Entry e(*this);
  EditClearImpl();
}

void CHexEditor::EditClearImpl() {
  if (!CanEdit() || m_nSelStart == -1) return;
  m_nCaretOffset = std::clamp(m_nSelStart, 0, Length() - 1);  // the anchor end
  DeleteRange(m_nSelStart, m_nSelEnd);
  PlaceCaretImpl(m_nCaretOffset);
  RequestRepaint();
}

void CHexEditor::OnEditPaste() {
  Entry e(*this);
  EditPasteImpl();
}

void CHexEditor::EditPasteImpl() {
  if (!CanEdit()) return;
  Clipboard& clip = Clip();
  std::vector<std::uint8_t> block;
  try {
    if (clip.IsAvailable(kFormatBinaryData)) {
      if (!clip.GetData(kFormatBinaryData, block)) return;
    } else if (clip.IsAvailable(kFormatText)) {
      // The whole block, so the text's terminating NUL comes along.
      if (!clip.GetData(kFormatText, block)) return;
    } else {
      return;
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  // A block the image cannot grow by is one that cannot be had.
  if (block.size() > static_cast<std::size_t>(INT_MAX - Length())) return;
  const int n = static_cast<int>(block.size());

  const int saved = m_nCaretOffset;
  // The insert and the write are one step to undo.
  image::ByteImage::StepGroup step(*m_pImage);
  int selStart = m_nSelStart, selEnd = m_nSelEnd;
  if (selStart > selEnd) std::swap(selStart, selEnd);
  int p = 0;
  if (selStart == -1) {
    // After the caret's byte when the caret is on its low digit.
    p = m_nCaretOffset + (m_nCaretArea == AREA_HEX_LOW ? 1 : 0);
    if (!InsertBytesImpl(p, n)) return;
  } else {
    p = selStart;
    DeleteRange(selStart, selEnd);
    if (!InsertBytesImpl(p, n)) return;
    SetSelectionImpl(-1, -1);
  }
  m_pImage->Write(p, block.data(), n);
  m_nCaretOffset = saved;  // not placed again
  RequestRepaint();
}

void CHexEditor::OnEditSelectAll() {
  Entry e(*this);
  EditSelectAllImpl();
}

void CHexEditor::EditSelectAllImpl() {
  m_nSelStart = 0;
  m_nSelEnd = Length();
  Wnd().DestroyCaret();
  RequestRepaint();
}

void CHexEditor::OnEditUndo() {
  Entry e(*this);
  if (!m_bReadOnly) m_pImage->Undo();
}

void CHexEditor::OnEditRedo() {
  Entry e(*this);
  if (!m_bReadOnly) m_pImage->Redo();
}

void CHexEditor::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_CLEAR: OnEditClear(); break;
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_CUT: OnEditCut(); break;
    case ID_EDIT_PASTE: OnEditPaste(); break;
    case ID_EDIT_SELECT_ALL: OnEditSelectAll(); break;
    case ID_EDIT_UNDO: OnEditUndo(); break;
    case ID_EDIT_REDO: OnEditRedo(); break;
    default: break;
  }
}

void CHexEditor::OnContextMenu(Point screenPoint) {
  std::vector<MenuItem> items = HexEditorMenu();
  Point at = screenPoint;
  Window* wnd = nullptr;
  {
    Entry e(*this);
    wnd = &Wnd();
    if (at.x == -1 && at.y == -1) {  // asked for from the keyboard
      at = wnd->ClientToScreen({0, 0});
      at.x += 5;
      at.y += 5;
    }
    SetEnabled(items, ID_EDIT_UNDO, !m_bReadOnly && m_pImage->CanUndo());
    SetEnabled(items, ID_EDIT_REDO, !m_bReadOnly && m_pImage->CanRedo());
    if (m_nSelStart == -1) {
      SetEnabled(items, ID_EDIT_CLEAR, false);
      SetEnabled(items, ID_EDIT_CUT, false);
      SetEnabled(items, ID_EDIT_COPY, false);
    }
    Clipboard& clip = Clip();
    if (!clip.IsAvailable(kFormatText) && !clip.IsAvailable(kFormatBinaryData))
      SetEnabled(items, ID_EDIT_PASTE, false);
    if (!CanEdit()) {  // read-only or empty: no command that edits
      SetEnabled(items, ID_EDIT_CUT, false);
      SetEnabled(items, ID_EDIT_PASTE, false);
      SetEnabled(items, ID_EDIT_CLEAR, false);
    }
  }
  // The chosen command is an entry of its own.
  const int id = wnd->ShowPopupMenu(items, at);
  if (id != 0) OnCommand(id);
}

}  // namespace tavro::hexedit

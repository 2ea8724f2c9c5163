// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Automation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <iterator>
#include <sstream>
#include <string_view>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "device/HidBackend.h"
#include "device/sim/SimProgrammer.h"
#include "platform/PrivateFolder.h"
#include "platform/wx/WxMessageBox.h"
#include "app/TavroApp.h"
#include "view/wx/ChecksumDialog.h"
#include "view/wx/InspectorWindow.h"
#include "view/wx/TavroView.h"
#include "frame/wx/CommandMap.h"
#include "frame/wx/MainFrame.h"
#include "platform/wx/WxText.h"
#include "res/Resources.h"
#include "view/Commands.h"

namespace tavro::app {
namespace {
using platform::wx::FromWx;

// More than any test sends at once; a larger file is taken in part.
constexpr std::size_t kInputLimit = 1 << 20;

std::deque<std::optional<std::string>> g_dialogAnswers;

std::string Rect(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

wxRect InFrame(wxWindow* w, wxWindow* frame) {
  if (!w) return {};
  const wxPoint p = frame->ScreenToClient(w->GetScreenPosition());
  return wxRect(p, w->GetSize());
}

// The whole of text as a decimal number that fits T.
template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A line as it can be shown on a terminal: control bytes as \xNN.
std::string Printable(const std::string& line) {
  std::string out;
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      out += esc;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::optional<std::string>> TakeScriptedDialogAnswer() {
  if (g_dialogAnswers.empty()) return std::nullopt;
  auto a = g_dialogAnswers.front();
  g_dialogAnswers.pop_front();
  return a;
}

void Automation::SetWindows(frame::wx::CMainFrame* frame, CTavroView* view, std::function<void()> about) {
  m_frame = frame;
  m_view = view;
  m_about = std::move(about);
}

Automation::Automation(std::unique_ptr<platform::PrivateFolder> folder) : m_folder(std::move(folder)), m_runner(this) {
  platform::wx::SetBoxObserver([this](const std::string& text, const std::string& caption, unsigned style,
                                      const std::string& owner) {
    m_boxes.push_back(caption + "|" + text);
    m_boxDetails.push_back(std::to_string(style) + "|" + owner);
  });
  Start(20);
}

Automation::~Automation() {
  wxTimer::Stop();
  m_runner.Stop();
  platform::wx::SetBoxObserver({});
}

void Automation::Notify() {
  if (m_stopped) return;
  // Under Wine a file just renamed into place can be seen empty for a
  // moment: it is read again on the next tick, never dropped.
  const std::optional<std::string> text = m_folder->Read("in", kInputLimit);
  if (!text || text->empty()) return;
  std::vector<std::string> lines;
  std::istringstream f(*text);
  for (std::string line; std::getline(f, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // written with Windows' line ends
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty()) return;
  m_folder->Remove("in");
  m_pending.insert(m_pending.end(), lines.begin(), lines.end());
  // The lines run from a timer of their own, after this notification has
  // returned: a line may open a modal loop, in which this timer must go on
  // firing and later lines must run. (wxMSW runs no further CallAfter inside
  // a modal loop that a CallAfter opened; a timer fires in any loop.)
  if (!m_runner.IsRunning()) m_runner.StartOnce(1);
}

void Automation::RunPending() {
  while (!m_pending.empty() && !m_stopped) {
    const std::string line = m_pending.front();
    m_pending.pop_front();
    const std::string fault = Run(line);
    if (!fault.empty()) {
      ++m_ignored;
      std::fprintf(stderr, "tavro: automation: line ignored (%s): %s\n", Printable(fault).c_str(),
                   Printable(line).c_str());
    }
  }
}

std::string Automation::Run(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  const bool numbered = verb == "answer" || verb == "cmd" || verb == "chip";
  const std::optional<int> number = numbered ? Number<int>(rest) : std::nullopt;
  if (numbered && !number) return "not a number that fits: '" + rest + "'";
  const int n = number.value_or(0);
  if (verb == "answer") {
    platform::wx::AnswerShownBox(n);
    return {};
  }
  if (verb == "state") {
    WriteState();
    return {};
  }
  std::optional<int> offset, area;
  if (verb == "caret") {
    const std::size_t space = rest.find(' ');
    if (space != std::string::npos) {
      offset = Number<int>(std::string_view(rest).substr(0, space));
      area = Number<int>(std::string_view(rest).substr(space + 1));
    }
    if (!offset || !area) return "needs two numbers that fit: '" + rest + "'";
  }
  const std::optional<unsigned> code = verb == "char" ? Number<unsigned>(rest) : std::nullopt;
  if (verb == "char" && !code) return "not a character code: '" + rest + "'";
  static const char* const kKnown[] = {"cmd",  "chip",  "dialog",   "caret", "char",
                                       "link", "about", "endmodal", "close"};
  if (std::find(std::begin(kKnown), std::end(kKnown), verb) == std::end(kKnown)) return "unknown command";
  if (!m_frame || !m_view) return {};  // before the windows exist
  if (verb == "cmd") {
    m_frame->ExecuteCommand(n);
  } else if (verb == "chip") {
    m_frame->SetChipSelection(n);
    m_view->OnCommand(res::IDC_CHIPLIST);
  } else if (verb == "dialog") {
    g_dialogAnswers.push_back(rest == "-" ? std::nullopt : std::optional<std::string>(rest));
  } else if (verb == "caret") {
    m_view->HexEditor().SetCaret(offset.value_or(0), static_cast<hexedit::CaretArea>(area.value_or(0)));
  } else if (verb == "char") {
    m_view->HexEditor().OnChar(code.value_or(0), 1, 0);
  } else if (verb == "link") {
    m_view->Link().OnLinkClicked();
  } else if (verb == "about") {
    m_about();
  } else if (verb == "endmodal") {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = dynamic_cast<wxDialog*>(w);
      if (d && d->IsModal()) {
        d->EndModal(wxID_OK);
        break;
      }
    }
  } else if (verb == "close") {
    m_frame->Close();
  }
  return {};
}

void Automation::WriteState() {
  std::ostringstream s;
  s << "seq=" << ++m_sequence << "\n";
  s << "windows=" << (m_frame && m_view) << "\n";
  s << "ignored=" << m_ignored << "\n";
  s << "boxes=" << m_boxes.size() << "\n";
  for (std::size_t i = 0; i < m_boxes.size(); ++i) s << "box" << i << "=" << m_boxes[i] << "\n";
  // Style and owner's title of each box.
  for (std::size_t i = 0; i < m_boxDetails.size(); ++i) s << "boxinfo" << i << "=" << m_boxDetails[i] << "\n";
  const wxSize screen = wxGetDisplaySize();
  s << "screen=" << screen.GetWidth() << "," << screen.GetHeight() << "\n";
  if (m_frame && m_view) {
    s << "title=" << FromWx(m_frame->GetTitle()) << "\n";
    s << "chip=" << m_frame->GetChipSelection() << "\n";
    const auto image = m_view->HexEditor().GetBuffer();
    s << "imageLength=" << (image ? image->size() : 0) << "\n";
    s << "image=";
    static const char* hex = "0123456789abcdef";
    if (image)
      for (auto b : *image) s << hex[b >> 4] << hex[b & 15];
    s << "\n";
    s << "busy=" << m_view->Controller().IsBusy() << "\n";
    s << "lastOpMicros=" << m_view->Controller().LastOperationMicros() << "\n";
    s << "firstPaintMillis=" << FirstPaintMillis() << "\n";
    // Feature transfers the simulated programmer has served (0 without it).
    const auto* sim = dynamic_cast<const device::sim::SimProgrammer*>(&device::CurrentHidPlatform());
    s << "simTransfers=" << (sim ? sim->FeatureTransferCount() : 0) << "\n";
    s << "readonly=" << m_view->HexEditor().IsReadOnly() << "\n";
    {
      // Where the editor's cells are, for a test that clicks one: the
      // editor's origin on the screen, its cell size and hex column, all in
      // the window's units, and the window's scale factor.
      hexedit::CHexEditor& ed = m_view->HexEditor();
      const wxPoint origin = m_view->HexHost()->GetScreenPosition();
      s << "caret=" << ed.GetCaretOffset() << "\n";
      // The editor's selection, the verify's marks, undo and redo.
      s << "selection=" << ed.GetSelStart() << "," << ed.GetSelEnd() << "\n";
      const image::ByteImage& img = ed.ImageModel();
      s << "marks=" << img.Differences().ByteCount() << "," << img.Differences().RangeCount() << "\n";
      s << "modified=" << img.IsModified() << "\n";
      s << "undo=" << img.CanUndo() << "," << img.CanRedo() << "\n";
      s << "hexcells=" << origin.x << "," << origin.y << "," << ed.GetCharWidth() << ","
        << ed.GetCharHeight() << "," << ed.GetHexX() << "," << ed.GetCharsX() << "\n";
      const wxSize inner = m_view->HexHost()->GetClientSize();
      s << "hexclient=" << inner.x << "," << inner.y << "\n";
      s << "scale=" << m_view->HexHost()->GetContentScaleFactor() << "\n";
    }
    for (int id : {res::ID_READ_EEPROM, res::ID_WRITE_EEPROM, res::ID_VERIFY_EEPROM, res::ID_ERASE_EEPROM,
                   res::ID_FILE_OPEN, res::ID_FILE_SAVE_AS, res::ID_FILE_MRU_FIRST, res::ID_WRITE_VERIFY_EEPROM,
                   res::ID_BLANK_CHECK, res::ID_CHECKSUMS, res::ID_DATA_INSPECTOR, res::ID_EDIT_UNDO,
                   res::ID_EDIT_REDO})
      s << "enabled." << id << "=" << m_frame->IsCommandEnabled(id) << "\n";
    s << "toolbar=" << m_frame->ToolBar()->IsEnabled() << "\n";
    for (const auto& t : res::Toolbar())
      if (t.id != 0 && !t.image.empty())
        s << "tool." << t.id << "=" << m_frame->ToolBar()->GetToolEnabled(frame::wx::ToWxId(t.id)) << "\n";
    s << "chiplist=" << m_frame->ChipList()->IsEnabled() << "\n";
    // The texts shown, with their mnemonics: menus as "title:item|item",
    // separators left out.
    if (wxMenuBar* bar = m_frame->GetMenuBar()) {
      s << "menus=";
      for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
        s << (i ? "||" : "") << FromWx(bar->GetMenuLabel(i)) << ":";
        bool first = true;
        for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems()) {
          if (item->IsSeparator()) continue;
          s << (first ? "" : "|") << FromWx(item->GetItemLabel());
          first = false;
        }
      }
      s << "\n";
    }
    s << "autoselect=" << FromWx(m_frame->AutoSelectButton()->GetLabel()) << "\n";
    // The label's extent in the button's font, in the window's pixels.
    const wxSize label = m_frame->AutoSelectButton()->GetTextExtent(m_frame->AutoSelectButton()->GetLabelText());
    s << "autoselect.text=" << label.x << "," << label.y << "\n";
    s << "tooltips=";
    for (const auto& t : res::Toolbar())
      if (t.id != 0 && !t.image.empty())
        s << FromWx(m_frame->ToolBar()->GetToolShortHelp(frame::wx::ToWxId(t.id))) << "|";
    s << "\n";
    s << "pane0=" << m_frame->StatusBar().GetPane(0).GetText(true) << "\n";
    s << "pane2=" << m_frame->StatusBar().GetPane(2).GetText(true) << "\n";
    const auto& recent = m_view->Controller().Recent().Paths();
    s << "recent=";
    for (std::size_t i = 0; i < recent.size(); ++i) s << (i ? "|" : "") << recent[i];
    s << "\n";
    for (int id = res::ID_FILE_MRU_FIRST; id < res::ID_FILE_MRU_FIRST + res::RECENT_FILE_COUNT; ++id) {
      const wxMenuItem* item = m_frame->GetMenuBar()->FindItem(frame::wx::ToWxId(id));
      if (item) s << "menu." << id << "=" << FromWx(item->GetItemLabel()) << "\n";
    }
    s << "frame=" << Rect(m_frame->GetScreenRect()) << "\n";
    s << "client=" << m_frame->GetClientSize().x << "," << m_frame->GetClientSize().y << "\n";
    s << "hexeditor=" << Rect(InFrame(m_view->HexHost(), m_frame)) << "\n";
    s << "view=" << Rect(InFrame(m_view, m_frame)) << "\n";
    s << "statusbar=" << Rect(InFrame(m_frame->StatusBarWindow(), m_frame)) << "\n";
    // Screen rectangles, for tests that use the pointer.
    s << "screen.chiplist=" << Rect(m_frame->ChipList()->GetScreenRect()) << "\n";
    s << "screen.autoselect=" << Rect(m_frame->AutoSelectButton()->GetScreenRect()) << "\n";
    s << "screen.hexeditor=" << Rect(m_view->HexHost()->GetScreenRect()) << "\n";
    s << "topOffset=" << m_view->HexEditor().GetTopOffset() << "\n";
    s << "caretOffset=" << m_view->HexEditor().GetCaretOffset() << "\n";
    s << "rowsPerPage=" << m_view->HexEditor().GetRowsPerPage() << "\n";
    s << "vscrollPos=" << m_view->HexHost()->GetScrollPos(wxVERTICAL) << "\n";
    // The checksums dialog while open (its scope and "label=value" rows) and
    // the data inspector (shown, its offset and values, where it stands).
    if (const view::wx::CChecksumDialog* d = m_view->OpenChecksums()) {
      s << "checksums.scope=" << d->Values().scope << "\n";
      for (std::size_t i = 0; i < d->Values().rows.size(); ++i)
        s << "checksum" << i << "=" << d->Values().rows[i].label << "=" << d->Values().rows[i].value << "\n";
      s << "screen.checksums=" << Rect(d->GetScreenRect()) << "\n";
    }
    if (const view::wx::CInspectorWindow* w = m_view->Inspector()) {
      s << "inspector=" << w->IsShown() << "\n";
      s << "inspector.offset=" << w->ShownOffset() << "\n";
      s << "inspector.values=";
      const auto values = w->ShownValues();
      for (std::size_t i = 0; i < values.size(); ++i) s << (i ? "|" : "") << values[i];
      s << "\n";
      s << "screen.inspector=" << Rect(w->GetScreenRect()) << "\n";
    }
    s << "modified=" << m_view->Image().IsModified() << "\n";
    static const char* const kSlots[] = {"editor", "chiplist", "autoselect", "link", "none"};
    s << "focus=" << kSlots[static_cast<int>(m_frame->FocusedSlot())] << "\n";
  }
  bool modal = false;
  for (wxWindow* w : wxTopLevelWindows) {
    auto* d = dynamic_cast<wxDialog*>(w);
    if (d && d->IsModal()) {
      modal = true;
      s << "modaltitle=" << FromWx(d->GetTitle()) << "\n";
      // The About box's first link, for tests that click it.
      if (wxWindow* link = d->FindWindow(res::IDC_HOME_LINK))
        s << "screen.aboutlink=" << Rect(link->GetScreenRect()) << "\n";
    }
  }
  s << "modal=" << modal << "\n";
  // The last line: a reader that does not see it has read the file before
  // it was whole (Wine can show a replaced file part-written) and reads again.
  s << "end=" << m_sequence << "\n";
  std::string error;
  if (!m_folder->WriteWhole("state", s.str(), error))
    std::fprintf(stderr, "tavro: automation: %s\n", error.c_str());
}

}  // namespace tavro::app

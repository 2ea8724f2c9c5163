// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/wx/TavroView.h"

#include <filesystem>

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/settings.h>

#include "platform/Desktop.h"
#include "platform/wx/WxMessageBox.h"
#include "frame/wx/MainFrame.h"
#include "ops/ChipSelection.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxText.h"
#include "res/Resources.h"
#include "view/Commands.h"
#include "view/ByteTools.h"
#include "view/FormLayout.h"
#include "view/wx/ChecksumDialog.h"
#include "view/wx/InspectorWindow.h"
#include "view/wx/GoToDialog.h"

namespace tavro::view::wx {
namespace {
using platform::wx::FromWx;
using platform::wx::FromWxColour;
using platform::wx::ToWx;

const res::DialogControlRes* FormControl(res::CtlKind kind) {
  for (const auto& c : res::FormTemplate().controls)
    if (c.kind == kind) return &c;
  return nullptr;
}

platform::Rect TemplateRect(const res::DialogControlRes& c, int bx, int by) {
  const int l = res::DluToPixelsX(c.x, bx), t = res::DluToPixelsY(c.y, by);
  return {l, t, l + res::DluToPixelsX(c.cx, bx), t + res::DluToPixelsY(c.cy, by)};
}

// The dialog filter with the patterns this system matches by: the dump
// file's two entries, then the record formats.
wxString DumpWildcard() {
  return ToWx(res::Tr(res::DUMP_FILTER_LABEL_BIN) + "|" + std::string(res::DUMP_PATTERN_BIN_POSIX) +
              "|" + res::Tr(res::DUMP_FILTER_LABEL_ALL) + "|" + std::string(res::DUMP_PATTERN_ALL_POSIX) +
              "|" + res::Tr(res::DUMP_FILTER_LABEL_HEX) + "|" + std::string(res::DUMP_PATTERN_HEX_POSIX) +
              "|" + res::Tr(res::DUMP_FILTER_LABEL_SREC) + "|" + std::string(res::DUMP_PATTERN_SREC_POSIX));
}


}  // namespace

CTavroView::CTavroView(frame::wx::CMainFrame* frame, ViewSettings& settings, ViewHooks hooks)
    : wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_frame(frame),
      m_settings(settings),
      m_hooks(std::move(hooks)) {
  ops::RestoreStartChipType();
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  const wxRect none(0, 0, 10, 10);
  m_hexHost = new platform::wx::WxControlHost(
      this, res::IDC_HEXEDIT, &m_wndHexEditor, none.GetPosition(), none.GetSize(),
      platform::wx::WxControlHost::kVScroll | platform::wx::WxControlHost::kHScroll |
          platform::wx::WxControlHost::kScrollAlwaysShown,
      wxBORDER_SUNKEN);
  m_line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(10, 2), wxLI_HORIZONTAL);
  m_linkHost = new platform::wx::WxControlHost(this, res::IDC_WELCOME_LINK, &m_wndLink, wxDefaultPosition,
                                               wxSize(10, 10), 0, wxTRANSPARENT_WINDOW);
  m_frame->SetFocusWindows(m_hexHost, m_linkHost);
  m_frame->SetCloseQuery([this] { return !m_controller || m_controller->QueryClose(); });
  m_wake = std::make_unique<platform::wx::UiWake>(*this, [this] { m_controller->Dispatcher().Pump(); });
  // Any thread: have the queue handled on the user-interface thread.
  m_controller = std::make_unique<view::ViewController>(*this, [this] { m_wake->Wake(); });
  Bind(wxEVT_PAINT, &CTavroView::OnPaint, this);
  Bind(wxEVT_SIZE, &CTavroView::OnSize, this);
}

CTavroView::~CTavroView() {
  Shutdown();
  // The inspector reads the editor and the image, which go with this view.
  if (m_inspector) {
    m_inspector->Detach();
    m_inspector->Destroy();
  }
  m_wndLink.Detach();
  platform::wx::DestroyHostsFirst(*this);
}

void CTavroView::Shutdown() {
  if (m_controller) m_controller->Shutdown();
}

void CTavroView::DoDataExchange() {
  if (m_bound) return;  // a control already bound is not bound again
  m_bound = true;
  LayoutChildren();
  const platform::FontDesc dialogFont{std::string(res::DIALOG_FONT_FACE), -12};
  const std::string caption =
      res::Tr(res::TEXT_WELCOME) + m_settings.Setting(res::SETTING_WELCOME_ADDRESS);
  m_wndLink.SetBackgroundColor(FromWxColour(GetBackgroundColour()));
  m_wndLink.Attach(&m_linkHost->Services(), caption, controls::SS_RIGHT | controls::SS_CENTERIMAGE | controls::SS_NOTIFY, dialogFont);
  m_wndHexEditor.Attach(m_hexHost->Services());
}

void CTavroView::OnInitialUpdate() { m_controller->OnInitialUpdate(); }

void CTavroView::PrepareInitialUpdate() {
  // 1. Bind the controls: the link (fitted to its caption), the editor.
  DoDataExchange();
  // 2. The frame's layout; the frame is fixed, so the view takes what is left.
  m_frame->SendSizeEvent();
  // 3. The link: fixed size from now on, the home page, no underline, grey.
  m_wndLink.SetFitToText(false);
  m_wndLink.SetTarget(m_settings.Setting(res::SETTING_HOME_PAGE));
  m_wndLink.SetUnderlined(false);
  m_wndLink.SetLinkColors(platform::Rgb(100, 100, 100), platform::Rgb(100, 100, 100), platform::kNoColor);
  // 4. The font of the embossed word.
  CreateViewFont("Verdana", -14, 700, true, false);
  // The keyboard starts in the editor (the frame's accelerators need a
  // focused control to reach them).
  if (m_frame->FocusedSlot() == frame::FocusSlot::None) m_hexHost->SetFocus();
}

bool CTavroView::OnCommand(int command) {
  if (command == res::ID_CHECKSUMS) {
    ShowChecksums();
    return true;
  }
  if (command == res::ID_DATA_INSPECTOR) {
    ToggleInspector();
    return true;
  }
  return m_controller->OnCommand(command);
}

void CTavroView::ShowChecksums() {
  if (m_checksums) return;
  // The image is read here, on this thread; a running worker has its own copy.
  const view::ChecksumScope scope = view::ChecksumScopeOf(static_cast<std::size_t>(m_image.Length()),
                                                          m_wndHexEditor.GetSelStart(), m_wndHexEditor.GetSelEnd());
  CChecksumDialog dlg(m_frame, view::ChecksumsOf(m_image.Data(), scope));
  m_checksums = &dlg;
  dlg.ShowModal();
  m_checksums = nullptr;
}

void CTavroView::ToggleInspector() {
  if (!m_inspector) m_inspector = new CInspectorWindow(m_frame, m_wndHexEditor, m_image);
  m_inspector->Toggle();
}

void CTavroView::CreateViewFont(const std::string& face, int height, int weight, bool italic,
                                bool underline) {
  // A negative height is the character height in pixels.
  m_fontView = platform::wx::FontOfCharHeight(face, FromDIP(height < 0 ? -height : height), italic, underline);
  m_fontView.SetNumericWeight(weight);
  Refresh(false);
}

void CTavroView::OnSize(wxSizeEvent& e) {
  LayoutChildren();
  Refresh(false);
  e.Skip();
}

view::FormLayout CTavroView::Layout96(platform::Size linkText) const {
  // The form is laid out at 96 dpi and its places grow with the screen's
  // resolution (wxMSW works in the screen's own pixels).
  const wxSize client = ToDIP(GetClientSize());
  view::FormLayout lay = view::LayoutForm(client.GetWidth(), client.GetHeight(), m_baseX, m_baseY, linkText);
  for (platform::Rect* r : {&lay.editor, &lay.line, &lay.link})
    *r = {FromDIP(r->left), FromDIP(r->top), FromDIP(r->right), FromDIP(r->bottom)};
  lay.embossed = {FromDIP(lay.embossed.x), FromDIP(lay.embossed.y)};
  return lay;
}

void CTavroView::LayoutChildren() {
  const res::DialogControlRes* link = FormControl(res::CtlKind::Link);
  const platform::Rect linkTemplate = TemplateRect(*link, m_baseX, m_baseY);
  const view::FormLayout lay = Layout96({linkTemplate.Width(), linkTemplate.Height()});
  auto place = [](wxWindow* w, const platform::Rect& r) {
    if (w) w->SetSize(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
  };
  place(m_hexHost, lay.editor);
  place(m_line, lay.line);
  if (!m_bound) {
    place(m_linkHost, lay.link);
  } else if (m_linkHost) {
    // The link keeps the size its caption gave it; only its place follows
    // the fitting (right edge and vertical centre).
    const wxSize s = m_linkHost->GetSize();
    const int centre = (lay.link.top + lay.link.bottom) / 2;
    m_linkHost->SetSize(lay.link.right - s.GetWidth(), centre - s.GetHeight() / 2, s.GetWidth(), s.GetHeight());
  }
}

void CTavroView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (m_hooks.firstPaint) m_hooks.firstPaint();
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!m_fontView.IsOk()) return;
  const view::FormLayout lay = Layout96({0, 0});
  dc.SetFont(m_fontView);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // The disabled (embossed) look: highlight one pixel down and right, then
  // the shadow colour in place.
  const wxString word = ToWx(res::TEXT_EMBOSSED);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  dc.DrawText(word, lay.embossed.x + 1, lay.embossed.y + 1);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  dc.DrawText(word, lay.embossed.x, lay.embossed.y);
}

// ---- view::ViewShell -----------------------------------------------------------

void CTavroView::OnOpStatus(const ops::OpStatus& status) { m_frame->OnOpStatus(status); }

// The failure beeps of a missing programmer sound on the frame's tone thread:
// played here they held the window (at start-up its first paint) for their
// 140 ms. Workers call this too; they end before the frame goes.
void CTavroView::Tone(unsigned hz, unsigned ms) { m_frame->PlayTone(hz, ms); }

int CTavroView::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return platform::wx::ShowMessageBox(m_frame, text, caption, style);
}

int CTavroView::GetChipSelection() { return m_frame->GetChipSelection(); }
void CTavroView::SetChipSelection(int index) { m_frame->SetChipSelection(index); }

void CTavroView::ShowDifference(std::uint32_t offset) {
  m_wndHexEditor.ShowOffset(static_cast<int>(offset));
}

void CTavroView::EnableDeviceCommands(bool enable) { m_frame->EnableDeviceCommands(enable); }

void CTavroView::SetBusy(bool busy) {
  m_wndHexEditor.SetReadOnly(busy);
  m_frame->SetBusyCommands(busy);
}

void CTavroView::EnableHistory(bool undo, bool redo) {
  m_frame->EnableCommand(res::ID_EDIT_UNDO, undo);
  m_frame->EnableCommand(res::ID_EDIT_REDO, redo);
}

std::optional<std::string> CTavroView::AskOpenPath() {
  if (m_hooks.scriptedDialogAnswer)
    if (auto scripted = m_hooks.scriptedDialogAnswer()) return *scripted;
  wxFileDialog dlg(m_frame, platform::wx::ToWxTr(res::TEXT_OPEN_TITLE), wxString(), wxString(), DumpWildcard(),
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return FromWx(dlg.GetPath());
}

std::optional<std::string> CTavroView::AskSavePath() {
  if (m_hooks.scriptedDialogAnswer)
    if (auto scripted = m_hooks.scriptedDialogAnswer()) return *scripted;
  wxFileDialog dlg(m_frame, platform::wx::ToWxTr(res::TEXT_SAVE_AS_TITLE), wxString(), wxString(), DumpWildcard(),
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  const std::string typed = FromWx(dlg.GetPath());
  const std::string target = WithFilterExtension(typed, dlg.GetFilterIndex());
  // The dialog asked about the name typed; the name with its extension is
  // asked about here, as the ".bin" rule does.
  std::error_code ec;
  if (target != typed && std::filesystem::exists(std::filesystem::path(std::u8string(target.begin(), target.end())), ec) &&
      ShowMessageBox(target + "\n" + res::Tr(res::TEXT_OVERWRITE), std::string(res::TEXT_APP_NAME),
                     platform::box::YesNo | platform::box::IconQuestion) != platform::box::YesChosen)
    return std::nullopt;
  return target;
}

void CTavroView::SetTitle(const std::string& title) { m_frame->SetTitle(ToWx(title)); }

int CTavroView::CaretOffset() { return m_wndHexEditor.GetCaretOffset(); }

int CTavroView::SelectionStart() {
  const int s = m_wndHexEditor.GetSelStart(), e = m_wndHexEditor.GetSelEnd();
  if (s == -1 || e == -1 || s == e) return -1;
  return std::min(s, e);
}

void CTavroView::SelectBytes(int start, int end) { m_wndHexEditor.SelectBytes(start, end); }

void CTavroView::ShowNote(const std::string& text) { m_frame->ShowNote(text); }

std::optional<int> CTavroView::AskGoTo(int length) { return AskGoToAddress(m_frame, length); }

std::optional<FindQuery> CTavroView::AskFind(const FindQuery& last) { return AskFindQuery(m_frame, last); }

void CTavroView::RecentFilesChanged(const std::vector<std::string>& paths) {
  m_frame->SetRecentFiles(paths);
  m_settings.SetRecentFiles(paths);
}

}  // namespace tavro::view::wx

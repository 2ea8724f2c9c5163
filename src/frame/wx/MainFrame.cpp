// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/wx/MainFrame.h"

#include <optional>

#if defined(__WXGTK__)
#include <dlfcn.h>
#endif

#include <wx/accel.h>
#include <wx/bmpbndl.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/Desktop.h"
#include "platform/LinkOpener.h"
#include "platform/Tone.h"
#include "platform/TonePlayer.h"
#include "frame/StatusPane.h"
#include "device/ChipTable.h"
#include "frame/wx/CommandMap.h"
#include "frame/wx/StatusBarHost.h"
#include "platform/Geometry.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxText.h"
#include "res/Resources.h"
#include "view/Commands.h"

namespace tavro::frame::wx {
namespace {
using platform::wx::ToWx;
using platform::wx::ToWxTr;

constexpr platform::Color kPaneBack = platform::Rgb(236, 233, 216);
constexpr int kChipListDropHeight = 300;  // the opened list at most

int ToWxKey(int vk) {
  switch (vk) {
    case 0x08: return WXK_BACK;
    case 0x2D: return WXK_INSERT;
    case 0x2E: return WXK_DELETE;
    case 0x72: return WXK_F3;
    case 0x75: return WXK_F6;
    case 0x77: return WXK_F8;
    default: return vk;  // letters and digits are their own codes
  }
}

// The frame's copy, cut and paste go nowhere: the accelerators are
// consumed so that the keys do not reach the hex editor. Undo goes on to the
// view.
bool IsSwallowed(int command) {
  switch (command) {
    case res::ID_EDIT_COPY:
    case res::ID_EDIT_CUT:
    case res::ID_EDIT_PASTE:
      return true;
    default:
      return false;
  }
}

// The chip list's popup. A character typed with Alt is a menu's mnemonic,
// not the start of an entry's name: left unhandled, it reaches the menu bar
// (the list's own search took it, and Alt+F did nothing there).
class ChipListPopup : public wxVListBoxComboPopup {
 public:
  void OnComboCharEvent(wxKeyEvent& e) override {
    if (e.AltDown() && !e.ControlDown()) {
      e.Skip();
      return;
    }
    wxVListBoxComboPopup::OnComboCharEvent(e);
  }
};

// The window's sizes are given at 96 dpi; on a finer screen (wxMSW works in
// the screen's own pixels) they grow with it. Before the window exists the
// screen's resolution decides.
wxSize Dip(const wxWindow* w, int width, int height) { return wxWindow::FromDIP(wxSize(width, height), w); }

wxPoint StartPosition(const wxWindow* w) {
  const wxSize screen = wxGetDisplaySize();
  // 180, not 183: the window sits a few pixels right of the exact centre.
  const wxSize half = Dip(w, 180, 230);
  return wxPoint(screen.GetWidth() / 2 - half.x, screen.GetHeight() / 2 - half.y);
}

// A toolbar image at any size, each of its pixels repeated (nearest
// neighbour): the images are pixel art, and a smoothing scale blurs them.
class PixelArtBundle : public wxBitmapBundleImpl {
 public:
  explicit PixelArtBundle(const wxBitmap& image) : m_image(image.ConvertToImage()), m_size(image.GetSize()) {}
  wxSize GetDefaultSize() const override { return m_size; }
  wxSize GetPreferredBitmapSizeAtScale(double scale) const override {
    return wxSize(wxRound(m_size.x * scale), wxRound(m_size.y * scale));
  }
  wxBitmap GetBitmap(const wxSize& size) override {
    if (size == m_size) return wxBitmap(m_image);
    return wxBitmap(m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_NEAREST));
  }

 private:
  wxImage m_image;
  wxSize m_size;
};

wxBitmapBundle PixelArt(const wxBitmap& image) { return wxBitmapBundle::FromImpl(new PixelArtBundle(image)); }

}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, ToWx(res::ShownDocumentStringField(0)), StartPosition(nullptr),
              Dip(nullptr, kWidth, kHeight),
              // No sizing border, no minimise or maximise box.
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN) {
  m_created = OnCreate();
  const wxSize size = Dip(this, kWidth, kHeight);
  SetSizeHints(size, size);
  SetSize(wxRect(StartPosition(this), size));
  Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
  m_closeRetry.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Close(); });
  m_toneRelease.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReleaseTones(); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutClient(); });
  // Moved to a screen of another resolution: the fixed size follows it.
  Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& e) {
    e.Skip();
    const wxSize fixed = Dip(this, kWidth, kHeight);
    SetSizeHints(fixed, fixed);
    SetSize(fixed);
    LayoutClient();
  });
}

CMainFrame::~CMainFrame() {
  platform::wx::DestroyHostsFirst(*this);  // the view and the status-bar host before m_wndStatusBar
}

bool CMainFrame::OnCreate() {
  const wxBitmap& icon = platform::wx::LookupBitmap(res::ICON_MAIN);
  if (icon.IsOk()) {
    wxIcon i;
    i.CopyFromBitmap(icon);
    SetIcon(i);
  }
  CreateMenu();
  CreateAccelerators();
  if (!CreateToolBar128()) return false;
  return CreatePaneBar();
}

void CMainFrame::CreateMenu() {
  auto* bar = new wxMenuBar();
  for (const auto& popup : res::MainMenu()) {
    auto* menu = new wxMenu();
    for (const auto& item : popup.items) {
      if (item.id == 0) {
        menu->AppendSeparator();
        continue;
      }
      menu->Append(ToWxId(item.id), ToWxTr(item.text));
      if (item.grayed) menu->Enable(ToWxId(item.id), false);
    }
    if (!m_fileMenu) m_fileMenu = menu;
    bar->Append(menu, ToWxTr(popup.text));
  }
  // A wx menu bar holds popups only: the bar's command item "退出(&X)" is a
  // popup with the one item that closes the window. Opening it does
  // nothing: GTK opens a bar's menus on hover and on Left/Right while
  // another is open, and closing then would end the program unasked.
  const res::MenuItemRes exitItem = res::MenuBarCommand();
  m_exitMenu = new wxMenu();
  m_exitMenu->Append(ToWxId(exitItem.id), ToWxTr(exitItem.text));
  bar->Append(m_exitMenu, ToWxTr(exitItem.text));
  SetMenuBar(bar);
  m_recentItems.push_back(m_fileMenu->FindItem(ToWxId(res::ID_FILE_MRU_FIRST)));
}

void CMainFrame::CreateAccelerators() {
  std::vector<wxAcceleratorEntry> entries;
  for (const auto& a : res::Accelerators()) {
    int flags = 0;
    if (a.flags & res::ACC_CTRL) flags |= wxACCEL_CTRL;
    if (a.flags & res::ACC_SHIFT) flags |= wxACCEL_SHIFT;
    if (a.flags & res::ACC_ALT) flags |= wxACCEL_ALT;
    entries.emplace_back(flags, ToWxKey(a.virtualKey), ToWxId(a.command));
  }
  // Alt+X chooses the bar's "退出(&X)" at once, as its mnemonic does on a
  // bar that holds command items.
  entries.emplace_back(wxACCEL_ALT, 'X', ToWxId(res::ID_APP_EXIT));
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

bool CMainFrame::CreateToolBar128() {
  m_wndToolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER, wxID_ANY);
  if (!m_wndToolBar) return false;
  // No bitmap size is asked for: wx scales an asked-for size by whole
  // factors only (at 144 dpi not at all). The images' bundles give their
  // size at the window's scale, and Realize sets it on the native bar, at
  // 96 dpi too (16 x 15), since it starts from none here (under Wine the
  // bar's own default made it a pixel taller).
  m_wndToolBar->SetToolBitmapSize(wxSize(0, 0));
  for (const auto& item : res::Toolbar()) {
    if (item.id == 0) {
      m_wndToolBar->AddSeparator();
    } else if (item.id == res::ID_CHIPLIST_SLOT) {
      wxArrayString names;
      for (const auto& chip : device::ChipTable) names.Add(ToWx(chip.name));
      // A list whose popup reports every pick, also of the entry already
      // selected (GTK's own combo box reports changes only).
      m_wndChipList = new wxOwnerDrawnComboBox(m_wndToolBar, ToWxId(res::IDC_CHIPLIST), wxString(),
                                               wxDefaultPosition, wxSize(m_wndToolBar->FromDIP(res::CHIPLIST_WIDTH), -1),
                                               wxArrayString(), wxCB_READONLY);
      // The entries go into the popup set here (the one made while the list
      // was created is replaced, with whatever it held).
      m_wndChipList->SetPopupControl(new ChipListPopup);  // the list owns it
      m_wndChipList->Append(names);
      m_wndChipList->SetPopupMaxHeight(kChipListDropHeight);
      m_wndChipList->SetSelection(device::DEFAULT_CHIP_TYPE);
      m_wndToolBar->AddControl(m_wndChipList);
    } else if (item.id == res::ID_AUTOSELECT_SLOT) {
      // 12-pixel "宋体" (9 points at 96 dpi); fontconfig falls back to the
      // installed CJK face when 宋体 itself is missing. The thin weight asked
      // for renders regular in 宋体, which has no thinner face; elsewhere it
      // would pick an extra-light Latin face (a label that reads as greyed),
      // so only where 宋体 is the font is it asked for.
      m_fontButton = wxFont(wxFontInfo(9).FaceName(ToWx(res::DIALOG_FONT_FACE)));
#if defined(__WXMSW__)
      m_fontButton.SetNumericWeight(100);
#endif
      m_wndAutoSelect = new wxButton(m_wndToolBar, ToWxId(res::IDC_AUTOSELECT), ToWxTr(res::TEXT_AUTOSELECT),
                                     wxDefaultPosition, wxSize(m_wndToolBar->FromDIP(res::AUTOSELECT_SLOT_WIDTH - 1), -1),
                                     wxBU_EXACTFIT);
      m_wndAutoSelect->SetFont(m_fontButton);
      m_wndToolBar->AddControl(m_wndAutoSelect);
    } else {
      const wxBitmap& found = platform::wx::LookupBitmap(item.image);
      const wxBitmap bmp = found.IsOk() ? found : wxBitmap(res::TOOLBAR_IMAGE_WIDTH, res::TOOLBAR_IMAGE_HEIGHT);
      // The greyed look of a disabled button, drawn from its image.
      m_wndToolBar->AddTool(ToWxId(item.id), wxString(), PixelArt(bmp), PixelArt(bmp.ConvertToDisabled()),
                            wxITEM_NORMAL, ToWx(res::ShownToolTip(item.id)));
      m_wndToolBar->SetToolLongHelp(ToWxId(item.id), ToWx(res::ShownPrompt(item.id)));
    }
  }
  if (!m_wndChipList || !m_wndAutoSelect) return false;
  m_wndToolBar->Realize();
  // On wxMSW with a Chinese system's font (12 pixels high, not 13) the list
  // came out of the toolbar's layout with empty text and button areas, and
  // showed neither the chip nor the arrow: a size event lays them out anew.
  m_wndChipList->SendSizeEvent();
  m_wndChipList->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    if (m_route) m_route(res::IDC_CHIPLIST);
  });
  m_wndAutoSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (m_route) m_route(res::IDC_AUTOSELECT);
  });
  return true;
}

bool CMainFrame::CreatePaneBar() {
  m_statusHost = new StatusBarHost(this, &m_wndStatusBar, Dip(this, kWidth, kStatusBarHeight));
  static const unsigned kIndicators[] = {res::ID_INDICATOR_STATUS, res::ID_INDICATOR_PROGRESS,
                                         res::ID_INDICATOR_LINK};
  auto texts = [](unsigned id) -> std::optional<std::string> {
    const std::string_view s = res::String(static_cast<int>(id));
    if (s.empty()) return std::nullopt;
    return res::Tr(s);
  };
  if (!m_wndStatusBar.CreateBar(&m_statusHost->Services(), texts, kIndicators, 3, SBPS_STRETCH))
    return false;
  CPaneStatusBar& bar = m_wndStatusBar;
  bar.GetPane(0).SetStyle(SPS_TEXT);
  bar.InvalidateBar();
  bar.GetPane(1).SetStyle(SPS_PROGRESS | SPS_SMOOTH);
  bar.InvalidateBar();
  bar.GetPane(2).SetStyle(SPS_BITMAP);
  bar.InvalidateBar();
  bar.ChangePaneStyle(0, SBPS_NORMAL);
  bar.ChangePaneStyle(1, SBPS_STRETCH);
  bar.GetPane(0).SetFont(95, "Arial");
  bar.InvalidateBar();
  bar.ChangePaneWidth(0, 60);
  bar.ChangePaneWidth(2, 80);
  bar.GetPane(2).SetText(std::string(res::IMAGE_LINK_PRESENT), std::string(res::IMAGE_LINK_PRESENT));
  bar.InvalidateBar();
  for (int i = 0; i < 3; ++i) {
    bar.GetPane(i).SetBackColor(kPaneBack, kPaneBack);
    bar.InvalidateBar();
  }
  // The outcome's beeps sound on a thread of their own: the window goes on
  // painting meanwhile (at start-up, the identification's beep would
  // otherwise hold back the first paint). Held until ReleaseTones.
  m_tones = std::make_unique<platform::TonePlayer>(nullptr, true);
  m_status = std::make_unique<OpStatusHandler>(
      bar, [this] { return GetChipSelection(); },
      [tones = m_tones.get()](unsigned hz, unsigned ms) { tones->Enqueue(hz, ms); });
  return true;
}

void CMainFrame::PlayTone(unsigned hz, unsigned ms) {
  if (m_tones) {
    m_tones->Enqueue(hz, ms);
  } else {
    platform::PlayTone(hz, ms);
  }
}

void CMainFrame::ReleaseTones(int afterMs) {
  if (afterMs > 0) {
    m_toneRelease.StartOnce(afterMs);
    return;
  }
  m_toneRelease.Stop();
  if (m_tones) m_tones->Release();
}

void CMainFrame::SetView(wxWindow* view) {
  m_view = view;
  LayoutClient();
}

void CMainFrame::LayoutClient() {
  const wxSize client = GetClientSize();
  const int barHeight = FromDIP(kStatusBarHeight);
  const int barTop = std::max(0, client.GetHeight() - barHeight);
  if (m_view) m_view->SetSize(0, 0, client.GetWidth(), barTop);
  if (m_statusHost) m_statusHost->SetSize(0, barTop, client.GetWidth(), barHeight);
}

long CMainFrame::OnOpStatus(const ops::OpStatus& status) {
  if (m_closing || !m_status) return 0;
  // A note's scrolling ends with the next status.
  if (m_noteShown) {
    m_noteShown = false;
    m_wndStatusBar.GetPane(0).SetStyle(SPS_TEXT);
    m_wndStatusBar.InvalidateBar();
  }
  return m_status->OnOpStatus(status);
}

void CMainFrame::ShowNote(const std::string& text) {
  if (m_closing || !m_status) return;
  // Pane 0 is narrow: a note that does not fit scrolls.
  CStatusPane& pane = m_wndStatusBar.GetPane(0);
  const bool wide = ToDIP(GetTextExtent(ToWx(text)).GetWidth()) > 56;
  pane.SetStyle(wide ? (SPS_TEXT | SPS_HSCROLL) : SPS_TEXT);
  pane.SetText(text, "");
  m_noteShown = true;
  m_wndStatusBar.InvalidateBar();
}

void CMainFrame::EnableDeviceCommands(bool enable) {
  // A disabled control loses the focus for good, and with nothing focused
  // the accelerators reach nobody: hold it elsewhere and give it back.
  if (!enable) FocusSlotWindow(m_focusKeeper.OnDisable(FocusedSlot()));
  wxMenuBar* bar = GetMenuBar();
  for (int id : view::DeviceCommandIds()) {
    if (bar && bar->FindItem(ToWxId(id))) bar->Enable(ToWxId(id), enable);
    if (m_wndToolBar) m_wndToolBar->EnableTool(ToWxId(id), enable);
  }
  if (m_wndToolBar) m_wndToolBar->Enable(enable);
  if (m_wndChipList) m_wndChipList->Enable(enable);
  if (m_wndAutoSelect) m_wndAutoSelect->Enable(enable);
  RedrawToolBar();
  if (enable) FocusSlotWindow(m_focusKeeper.OnEnable(FocusedSlot(), [this](FocusSlot s) { return CanFocus(s); }));
}

void CMainFrame::SetFocusWindows(wxWindow* editor, wxWindow* link) {
  m_focusEditor = editor;
  m_focusLink = link;
}

wxWindow* CMainFrame::SlotWindow(FocusSlot slot) const {
  switch (slot) {
    case FocusSlot::Editor: return m_focusEditor;
    case FocusSlot::ChipList: return m_wndChipList;
    case FocusSlot::AutoSelect: return m_wndAutoSelect;
    case FocusSlot::Link: return m_focusLink;
    default: return nullptr;
  }
}

FocusSlot CMainFrame::FocusedSlot() const {
  const wxWindow* focus = wxWindow::FindFocus();
  for (FocusSlot slot : {FocusSlot::Editor, FocusSlot::ChipList, FocusSlot::AutoSelect, FocusSlot::Link}) {
    const wxWindow* w = SlotWindow(slot);
    // The combo box may hand the focus to a child of its own.
    for (const wxWindow* f = focus; w && f; f = f->GetParent()) {
      if (f == w) return slot;
      if (f->IsTopLevel()) break;
    }
  }
  return FocusSlot::None;
}

bool CMainFrame::CanFocus(FocusSlot slot) const {
  const wxWindow* w = SlotWindow(slot);
  return w && w->IsShownOnScreen() && w->IsEnabled();
}

void CMainFrame::FocusSlotWindow(FocusSlot slot) {
  if (wxWindow* w = SlotWindow(slot)) w->SetFocus();
}

void CMainFrame::CycleFocus(bool forward) {
  FocusSlotWindow(NextFocus(FocusedSlot(), forward, [this](FocusSlot s) { return CanFocus(s); }));
}

void CMainFrame::SetBusyCommands(bool busy) {
  wxMenuBar* bar = GetMenuBar();
  for (int id : view::BusyRefusedCommandIds()) {
    wxMenuItem* item = bar ? bar->FindItem(ToWxId(id)) : nullptr;
    // The grey placeholder of an empty recent list stays grey.
    const bool placeholder = item && item->GetItemLabelText() == ToWxTr(res::TEXT_RECENT_PLACEHOLDER);
    if (item && !placeholder) item->Enable(!busy);
    if (m_wndToolBar && m_wndToolBar->FindById(ToWxId(id))) m_wndToolBar->EnableTool(ToWxId(id), !busy);
  }
  RedrawToolBar();
}

void CMainFrame::EnableCommand(int command, bool enable) {
  wxMenuBar* bar = GetMenuBar();
  if (wxMenuItem* item = bar ? bar->FindItem(ToWxId(command)) : nullptr) item->Enable(enable);
  if (m_wndToolBar && m_wndToolBar->FindById(ToWxId(command))) {
    m_wndToolBar->EnableTool(ToWxId(command), enable);
    RedrawToolBar();
  }
}

void CMainFrame::RedrawToolBar() {
  // wxGTK picks a button's image (normal or greyed) from the button's own
  // state when it draws, and GTK draws again only when it sees a change of
  // its own: after a change of state the whole bar is drawn anew, so no
  // image drawn under the old state stays on screen.
  if (m_wndToolBar) m_wndToolBar->Refresh();
}

bool CMainFrame::IsCommandEnabled(int command) const {
  wxMenuBar* bar = GetMenuBar();
  wxMenuItem* item = bar ? bar->FindItem(ToWxId(command)) : nullptr;
  if (item) return item->IsEnabled();
  if (m_wndToolBar && m_wndToolBar->FindById(ToWxId(command)))
    return m_wndToolBar->GetToolEnabled(ToWxId(command)) && m_wndToolBar->IsEnabled();
  return false;
}

int CMainFrame::GetChipSelection() const {
  return m_wndChipList ? m_wndChipList->GetSelection() : -1;
}

void CMainFrame::SetChipSelection(int index) {
  if (!m_wndChipList) return;
  if (index >= 0 && index < static_cast<int>(m_wndChipList->GetCount()))
    m_wndChipList->SetSelection(index);
  else
    m_wndChipList->SetSelection(wxNOT_FOUND);
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
  if (!m_fileMenu) return;
  // Where the entries stand: after "保存(&S)" and its separator.
  int pos = 3;
  for (wxMenuItem* item : m_recentItems) {
    if (!item) continue;
    m_fileMenu->Destroy(item);
  }
  m_recentItems.clear();
  if (paths.empty()) {
    wxMenuItem* ph = m_fileMenu->Insert(pos, ToWxId(res::ID_FILE_MRU_FIRST), ToWxTr(res::TEXT_RECENT_PLACEHOLDER));
    ph->Enable(false);
    m_recentItems.push_back(ph);
    return;
  }
  for (std::size_t i = 0; i < paths.size() && i < static_cast<std::size_t>(res::RECENT_FILE_COUNT); ++i) {
    const int id = res::ID_FILE_MRU_FIRST + static_cast<int>(i);
    m_recentItems.push_back(
        m_fileMenu->Insert(pos + static_cast<int>(i), ToWxId(id),
                           ToWx(res::RecentMenuLabel(static_cast<int>(i), paths[i]))));
  }
}

void CMainFrame::ExecuteCommand(int command) {
  wxCommandEvent e(wxEVT_MENU, ToWxId(command));
  e.SetEventObject(this);
  ProcessWindowEvent(e);
}

void CMainFrame::OnOnlineSupport() {
  if (m_supportPage.empty()) return;
  // Off the window's thread (the opener may wait for seconds); the outcome
  // is not examined.
  const std::string page = m_supportPage;
  platform::CurrentDesktop().RunInBackground(
      [page] { return platform::OpenAddress(page, platform::SW_SHOW); }, [](int) {});
}

void CMainFrame::OnMenu(wxCommandEvent& e) {
  const int command = FromWxId(e.GetId());
  if (command == 0) {
    e.Skip();
    return;
  }
  if (command == res::ID_APP_EXIT) {
    Close();
    return;
  }
  if (command == res::ID_NEXT_PANE || command == res::ID_PREV_PANE) {
    CycleFocus(command == res::ID_NEXT_PANE);
    return;
  }
  if (command == res::ID_ONLINE_SUPPORT) {
    OnOnlineSupport();
    return;
  }
  if (IsSwallowed(command)) return;
  if (!m_route || !m_route(command)) e.Skip();
}


void CMainFrame::OnMenuOpen(wxMenuEvent& e) {
  e.Skip();
#if defined(__WXGTK__)
  // The exit item's menu opens with its one item selected, so that Enter
  // on the bar's "退出(&X)" chooses it (GTK selects nothing by itself).
  if (e.GetMenu() != m_exitMenu || !m_exitMenu->m_menu) return;
  using SelectFirst = void (*)(void*, int);
  static const auto selectFirst =
      reinterpret_cast<SelectFirst>(::dlsym(RTLD_DEFAULT, "gtk_menu_shell_select_first"));
  if (selectFirst) selectFirst(m_exitMenu->m_menu, 1);
#endif
}

bool CMainFrame::EndModalLoops() {
  bool nested = false;
  for (wxWindow* w : wxTopLevelWindows) {
    auto* d = dynamic_cast<wxDialog*>(w);
    if (d && d->IsModal()) {
      d->EndModal(wxID_CANCEL);
      nested = true;
    }
  }
  const wxEventLoopBase* active = wxEventLoopBase::GetActive();
  return nested || (active && !active->IsMain());
}

void CMainFrame::OnClose(wxCloseEvent& e) {
  if (m_closing) return;
  // A box or dialog (children of this frame, some on the stack of their
  // caller) may run its own event loop further down this stack: end it
  // with its cancel answer and close again once its loop has returned, so
  // that no window goes while its caller still uses it.
  if (EndModalLoops()) {
    // A timer, not a queued call: queued calls may be handled before the
    // nested loop has returned, a timer fires from the outer loop too.
    m_closeRetry.StartOnce(10);
    return;
  }
  // An edited image is not dropped without asking (a forced close is not asked).
  if (e.CanVeto() && m_closeQuery && !m_closeQuery()) {
    e.Veto();
    return;
  }
  m_closing = true;
  // Stop and join a running worker before any window goes away.
  if (m_closeHook) m_closeHook();
  Destroy();
}

}  // namespace tavro::frame::wx

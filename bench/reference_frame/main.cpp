// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench/app_desktop.sh: a wx program with the main
// window's widget set and none of its logic, started and measured the same
// way. One fixed frame with the same menu bar and Chinese labels; a toolbar
// of six bitmap buttons, a read-only owner-drawn combo box of seven entries
// and a button; a self-painted scrolled panel that draws a 16 KB hex dump
// into a backing bitmap; a link line below it; a status bar of three fields
// with a self-painted gauge in the middle one.
//
// REFERENCE_FRAME_PAINT names a file that gets the milliseconds from the
// start to the first paint as the program itself saw them (a cross-check;
// the benchmark takes the X server's view). It idles until it is ended.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/panel.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace {
// Set during static initialisation, before main and before g_early below, so the figure NotePaint
// writes includes the toolkit's own start-up.
const auto g_start = std::chrono::steady_clock::now();
// As the program does before GTK starts.
struct Early {
  // Runs from a static constructor because the variables must be in place before the toolkit
  // starts and reads them. The last argument 0 keeps a value the caller has already set.
  Early() {
    ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    ::setenv("GDK_GL", "disable", 0);
    ::setenv("FC_LANG", "zh-cn", 0);
    ::setenv("PANGO_LANGUAGE", "zh-cn", 0);
  }
} g_early;

// The labels in this source are UTF-8 bytes, so each goes through here; the conversion must not
// depend on the locale.
wxString U(const char* s) { return wxString::FromUTF8(s); }

// The same compact toolbar and menu bar style as the program's, through
// the GTK the toolkit has loaded.
void CompactStyle() {
  // Looked up at run time among the libraries already loaded, so neither GTK headers nor a direct
  // link is needed. The casts must match the C signatures, as nothing checks them.
  auto cssNew = reinterpret_cast<void* (*)()>(::dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
  auto cssLoad = reinterpret_cast<int (*)(void*, const char*, long, void**)>(
      ::dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
  auto screen = reinterpret_cast<void* (*)()>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
  auto add = reinterpret_cast<void (*)(void*, void*, unsigned)>(
      ::dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider_for_screen"));
  // A missing symbol or no default screen leaves the stock style. The pointers are tested first,
  // so screen() is called only when it was found.
  if (!cssNew || !cssLoad || !screen || !add || !screen()) return;
  void* css = cssNew();
  // Length -1 means the text is null-terminated; the null error pointer means parse errors are not
  // reported.
  cssLoad(css,
          "toolbar { padding: 1px 2px; } toolbar button { padding: 3px; min-width: 0; min-height: 0; }"
          "toolbar separator { margin: 0 2px; } toolbar combobox button { padding: 1px 4px; min-height: 20px; }"
          "toolbar combobox { min-height: 0; } menubar > menuitem { padding: 3px 6px; min-height: 0; }",
          -1, nullptr);
  add(screen(), css, 600);
}

// HexPanel::OnPaint calls this after every paint; the static flag lets only the first one count.
void NotePaint() {
  static bool noted = false;
  if (noted) return;
  noted = true;
  // Taken before the file is opened, so the cost of writing is not in the figure. The cast drops
  // fractions: 41.9 ms is written as 41.
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  if (const char* out = std::getenv("REFERENCE_FRAME_PAINT"))
    if (std::FILE* f = std::fopen(out, "w")) {
      std::fprintf(f, "%lld\n", ms);
      std::fclose(f);
    }
}

// A 16 x 15 tool image of one colour with a dark frame.
wxBitmap ToolImage(const wxColour& c) {
  wxBitmap b(16, 15);
  wxMemoryDC dc(b);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(c));
  // Covers x 2 to 13 and y 2 to 12, which leaves a white margin of two pixels on every side for
  // the mask to make transparent.
  dc.DrawRectangle(2, 2, 12, 11);
  // The bitmap must be released from the DC before the mask is built from it. The bitmap then owns
  // the mask.
  dc.SelectObject(wxNullBitmap);
  b.SetMask(new wxMask(b, *wxWHITE));
  return b;
}

// Rows of 8 bytes: address, hex, text; drawn into a window-sized bitmap
// that the paint copies to the screen.
class HexPanel : public wxWindow {
 public:
  explicit HexPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
      : wxWindow(parent, wxID_ANY, pos, size, wxVSCROLL | wxHSCROLL | wxALWAYS_SHOW_SB | wxBORDER_SUNKEN | wxWANTS_CHARS), m_data(16384) {
    // OnPaint covers the whole client area, so the system need not erase it first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // i * 37 alone repeats every 256 bytes; adding i >> 8 shifts each block. Byte 0 is 0x00, byte
    // 256 is 9472 + 1 = 0x2501, cut to 0x01.
    for (std::size_t i = 0; i < m_data.size(); ++i) m_data[i] = static_cast<unsigned char>(i * 37 + (i >> 8));
    m_font = wxFont(wxFontInfo(9).FaceName(U("Courier New")));
    Bind(wxEVT_PAINT, &HexPanel::OnPaint, this);
    // A new size changes how many rows fit, so the bar's thumb is recomputed as well as the
    // picture.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { m_stale = true; UpdateBar(); Refresh(); });
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &HexPanel::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &HexPanel::OnScroll, this);
    // Stepping past either end is harmless here, as ScrollTo clamps the row.
    Bind(wxEVT_SCROLLWIN_LINEDOWN, [this](wxScrollWinEvent&) { ScrollTo(m_top + 1); });
    Bind(wxEVT_SCROLLWIN_LINEUP, [this](wxScrollWinEvent&) { ScrollTo(m_top - 1); });
  }

 private:
  int Rows() const { return static_cast<int>(m_data.size() / 8); }
  // Counts whole rows only. Until the first Draw has measured the font the height is 0, and 1
  // stands in to avoid dividing by it.
  int Visible() const { return m_rowHeight > 0 ? GetClientSize().GetHeight() / m_rowHeight : 1; }
  void UpdateBar() {
    SetScrollbar(wxVERTICAL, m_top, Visible(), Rows());
    // Fixed values for show: Draw uses no horizontal offset.
    SetScrollbar(wxHORIZONTAL, 0, 8, 10);
  }
  void ScrollTo(int top) {
    // The outer max wins when all rows fit. With 2048 rows and 22 visible, the last possible top
    // row is 2026.
    m_top = std::max(0, std::min(top, Rows() - Visible()));
    UpdateBar();
    // Refresh alone would only copy the old backing bitmap again; the flag makes OnPaint redraw
    // it.
    m_stale = true;
    Refresh(false);
  }
  void OnScroll(wxScrollWinEvent& e) { ScrollTo(e.GetPosition()); }

  void Draw(wxDC& dc, const wxSize& size) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(m_font);
    dc.SetTextForeground(*wxBLACK);
    // Measuring needs a DC with the font selected, so it waits for the first draw; the bar set
    // before then assumed one visible row and is corrected here.
    if (m_rowHeight == 0) {
      m_rowHeight = dc.GetCharHeight();
      UpdateBar();
    }
    static const char kHex[] = "0123456789ABCDEF";
    // Goes on while a row's top edge is inside the panel, so a partly visible last row is drawn
    // too.
    for (int row = m_top, y = 0; row < Rows() && y < size.GetHeight(); ++row, y += m_rowHeight) {
      // The longest line is 5 characters of address, 24 of hex and 8 of text, plus the terminator:
      // 38 bytes. The last address, 2047 * 8 = 0x3FF8, still fits four digits.
      char line[48];
      int n = std::snprintf(line, sizeof line, "%04X ", row * 8);
      for (int i = 0; i < 8; ++i) {
        const unsigned char b = m_data[row * 8 + i];
        line[n++] = kHex[b >> 4];
        line[n++] = kHex[b & 15];
        line[n++] = ' ';
      }
      for (int i = 0; i < 8; ++i) {
        const unsigned char b = m_data[row * 8 + i];
        line[n++] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
      }
      line[n] = 0;
      dc.DrawText(wxString::FromAscii(line), 2, y);
    }
  }

  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const double scale = GetContentScaleFactor();
    // Rebuilt only when missing or of another size. The minimum of 1 below avoids asking for an
    // empty bitmap when the client area has no extent.
    if (!m_back.IsOk() || m_back.GetLogicalSize() != size) {
      m_back = wxBitmap();
      m_back.CreateScaled(std::max(1, size.GetWidth()), std::max(1, size.GetHeight()), -1, scale);
      m_stale = true;
    }
    if (m_stale) {
      // The memory DC ends with this block, so the bitmap is no longer selected when it is copied
      // to the screen.
      wxMemoryDC mem(m_back);
      Draw(mem, size);
      m_stale = false;
    }
    dc.DrawBitmap(m_back, 0, 0);
    NotePaint();
  }

  std::vector<unsigned char> m_data;
  wxFont m_font;
  wxBitmap m_back;
  bool m_stale = true;
  int m_top = 0;
  int m_rowHeight = 0;
};

// A bar that fills to its position.
class Gauge : public wxWindow {
 public:
  explicit Gauge(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      const wxSize s = GetClientSize();
      dc.SetBackground(wxBrush(wxColour(236, 233, 216)));
      dc.Clear();
      dc.SetPen(*wxGREY_PEN);
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(0, 0, s.GetWidth(), s.GetHeight());
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxColour(0, 0, 128)));
      // Scales the inside of the frame, two pixels in on each side: 204 px wide at position 50
      // fills 100 px. At 0 only the frame shows.
      dc.DrawRectangle(2, 2, (s.GetWidth() - 4) * m_pos / 100, s.GetHeight() - 4);
    });
  }

 private:
  int m_pos = 0;
};

// Underlined blue text, drawn by itself.
class Link : public wxWindow {
 public:
  Link(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size)
      : wxWindow(parent, wxID_ANY, pos, size), m_text(text) {
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      wxFont f = GetFont();
      f.SetUnderlined(true);
      dc.SetFont(f);
      dc.SetTextForeground(wxColour(0, 0, 255));
      const wxSize t = dc.GetTextExtent(m_text);
      // Right-aligned: a text 100 px wide in a 324 px window starts at x 224.
      dc.DrawText(m_text, GetClientSize().GetWidth() - t.GetWidth(), 0);
    });
  }

 private:
  wxString m_text;
};

class Frame : public wxFrame {
 public:
  Frame()
      : wxFrame(nullptr, wxID_ANY, U("无标题 - Harvel_存储器读写器"), wxDefaultPosition, wxSize(367, 460),
                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN) {
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, U("打开(&O)..."));
    file->Append(wxID_SAVEAS, U("保存(&S)"));
    file->AppendSeparator();
    file->Append(wxID_FILE1, U("最近文件"))->Enable(false);
    file->AppendSeparator();
    file->Append(wxID_EXIT, U("退出(&X)"));
    auto* eeprom = new wxMenu;
    for (const char* t : {"读EEPROM(&R)", "写EEPROM(&W)", "擦除EEPROM(&E)", "比较EEPROM(&C)"})
      eeprom->Append(wxID_ANY, U(t));
    auto* help = new wxMenu;
    help->Append(wxID_ANY, U("在线支持"));
    help->Append(wxID_ABOUT, U("关于(&A)..."));
    auto* exit = new wxMenu;
    exit->Append(wxID_CLOSE, U("退出(&X)"));
    bar->Append(file, U("文件(&F)"));
    bar->Append(eeprom, U("EEPROM(&E)"));
    bar->Append(help, U("帮助(&H)"));
    bar->Append(exit, U("退出(&X)"));
    SetMenuBar(bar);

    wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    tools->SetToolBitmapSize(wxSize(16, 15));
    const wxColour colours[] = {*wxYELLOW, *wxBLUE, *wxGREEN, *wxRED, *wxCYAN, wxColour(128, 0, 128)};
    for (int i = 0; i < 6; ++i) {
      // Splits the six tools into a group of two and a group of four.
      if (i == 2) tools->AddSeparator();
      const wxBitmap b = ToolImage(colours[i]);
      tools->AddTool(wxID_HIGHEST + i, wxString(), b, b.ConvertToDisabled(), wxITEM_NORMAL, U("工具"));
    }
    tools->AddSeparator();
    wxArrayString chips;
    for (const char* c : {"24C01", "24C02", "24C04", "24C08", "24C16", "24C32", "24C64"}) chips.Add(U(c));
    // Controls handed to AddControl must be children of the toolbar, hence the parent here and for
    // the button.
    auto* list = new wxOwnerDrawnComboBox(tools, wxID_ANY, wxString(), wxDefaultPosition, wxSize(120, -1), chips,
                                          wxCB_READONLY);
    list->SetPopupMaxHeight(300);
    list->SetSelection(2);
    tools->AddControl(list);
    tools->AddSeparator();
    auto* button = new wxButton(tools, wxID_ANY, U("自动选择"), wxDefaultPosition, wxSize(59, -1), wxBU_EXACTFIT);
    button->SetFont(wxFont(wxFontInfo(9).FaceName(U("宋体"))));
    tools->AddControl(button);
    // Must follow the last tool or control added, or the toolbar does not show them properly.
    tools->Realize();

    wxStatusBar* status = CreateStatusBar(3);
    // -1 gives the middle field, the gauge's, whatever the two fixed ones leave.
    const int widths[] = {60, -1, 80};
    status->SetStatusWidths(3, widths);
    status->SetFont(wxFont(wxFontInfo(9).FaceName(U("Arial"))));
    status->SetStatusText(U("就绪"), 0);
    status->SetStatusText(U("通信状态"), 2);
    auto* gauge = new Gauge(status);
    // The status bar does not lay out child windows, so the gauge is moved onto field 1 at each
    // resize. Skip lets the bar's own size handling run too.
    status->Bind(wxEVT_SIZE, [status, gauge](wxSizeEvent& e) {
      wxRect r;
      if (status->GetFieldRect(1, r)) gauge->SetSize(r);
      e.Skip();
    });

    // As the frame's only child besides its bars, the panel is stretched by the frame to fill the
    // client area. The windows below belong to their parent, which deletes them.
    auto* form = new wxPanel(this);
    new HexPanel(form, wxPoint(10, 10), wxSize(324, 316));
    new wxStaticLine(form, wxID_ANY, wxPoint(10, 332), wxSize(324, 2));
    new Link(form, U("欢迎访问Harvel"), wxPoint(10, 338), wxSize(324, 16));
    // Equal minimum and maximum pin the frame at one size.
    SetSizeHints(367, 460, 367, 460);
    SetSize(367, 460);
  }
};

class App : public wxApp {
 public:
  bool OnInit() override {
    // Comes before the frame is built, so its widgets are measured with the compact style from the
    // start.
    CompactStyle();
    auto* f = new Frame;
    f->Centre();
    f->Show();
    return true;
  }
};
}  // namespace

wxIMPLEMENT_APP(App);

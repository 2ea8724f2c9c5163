// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench/app_desktop.sh: the least wx program that looks
// like ours at start (one fixed frame, the same menu with its Chinese
// labels, a status bar saying "就绪"), started and measured the same way.
// It writes the milliseconds from its start to its first paint to the file
// named by MINIMAL_FRAME_PAINT and then idles until it is ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

namespace {
const auto g_start = std::chrono::steady_clock::now();
// As the program does before GTK starts.
struct Early {
  Early() {
    ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    ::setenv("GDK_GL", "disable", 0);
  }
} g_early;

wxString U(const char* s) { return wxString::FromUTF8(s); }

class Frame : public wxFrame {
 public:
  Frame() : wxFrame(nullptr, wxID_ANY, U("无标题 - Harvel_存储器读写器"), wxDefaultPosition, wxSize(367, 460),
                    wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)) {
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, U("打开(&O)..."));
    file->Append(wxID_SAVEAS, U("保存(&S)"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, U("退出(&X)"));
    auto* eeprom = new wxMenu;
    for (const char* t : {"读EEPROM(&R)", "写EEPROM(&W)", "擦除EEPROM(&E)", "比较EEPROM(&C)"})
      eeprom->Append(wxID_ANY, U(t));
    auto* help = new wxMenu;
    help->Append(wxID_ANY, U("在线支持"));
    help->Append(wxID_ABOUT, U("关于(&A)..."));
    bar->Append(file, U("文件(&F)"));
    bar->Append(eeprom, U("EEPROM(&E)"));
    bar->Append(help, U("帮助(&H)"));
    SetMenuBar(bar);
    CreateStatusBar()->SetStatusText(U("就绪"));
    auto* panel = new wxPanel(this);
    panel->Bind(wxEVT_PAINT, [panel](wxPaintEvent&) {
      wxPaintDC dc(panel);
      static bool noted = false;
      if (noted) return;
      noted = true;
      const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - g_start).count();
      if (const char* out = std::getenv("MINIMAL_FRAME_PAINT"))
        if (std::FILE* f = std::fopen(out, "w")) {
          std::fprintf(f, "%lld\n", ms);
          std::fclose(f);
        }
    });
  }
};

class App : public wxApp {
 public:
  bool OnInit() override {
    auto* f = new Frame;
    f->Show();
    return true;
  }
};
}  // namespace

wxIMPLEMENT_APP(App);

// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-hexdemo: the hex editor alone in a window, to try it by hand.
//
//   tavro-hexdemo [FILE] [--select START:END] [--caret OFFSET[:chars]]
//
// Without FILE the image is 2048 bytes of sample data (text, a ramp, 0xFF).
// --select and --caret set the view up for screenshots.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "hexedit/HexEditor.h"
#include "platform/wx/WxControlHost.h"
#include "platform/wx/WxDesktop.h"

namespace {

using tavro::hexedit::CHexEditor;
namespace pw = tavro::platform::wx;

// Runs the hex editor in a bare frame. main sets the app object and enters wx; OnInit turns the
// arguments into an image and view settings for the frame, which attaches the editor to a host
// window, loads the bytes and applies caret and selection. After that an idle handler copies the
// editor's state into the status text. The sample image puts its text at offset 0 and the ramp 00
// to FF at 256, leaving the rest 0xFF.
std::vector<std::uint8_t> SampleImage() {
  std::vector<std::uint8_t> img(2048, 0xFF);
  const std::string text = "Tavro hex editor demo: click a byte, type hex digits (0-9, a-f) or "
                           "characters, select with the mouse or Shift+arrows.";
  std::copy(text.begin(), text.end(), img.begin());
  for (int i = 0; i < 256; ++i) img[256 + i] = static_cast<std::uint8_t>(i);
  return img;
}

class DemoFrame : public wxFrame {
 public:
  DemoFrame(const std::vector<std::uint8_t>& image, int selStart, int selEnd, int caret, bool chars)
      : wxFrame(nullptr, wxID_ANY, wxS("tavro-hexdemo"), wxDefaultPosition, wxSize(380, 430)) {
    auto* panel = new wxPanel(this);
    // The view's editor: 216 x 208 dialog units of 9 pt, taken as 324 x 338 px.
    m_host = new pw::WxControlHost(panel, wxID_ANY, &m_editor, wxPoint(10, 10), wxSize(324, 338),
                                   pw::WxControlHost::kVScroll | pw::WxControlHost::kHScroll |
                                       pw::WxControlHost::kScrollAlwaysShown,
                                   wxBORDER_SUNKEN);
    m_status = new wxStaticText(panel, wxID_ANY, wxS(""), wxPoint(10, 356), wxSize(330, 20));
    m_editor.Attach(m_host->Services());
    // Caret and selection are offsets into the data, so they are set only after the image is
    // loaded and the view reset.
    m_editor.SetData(image.data(), image.size());
    m_editor.ResetView();
    if (caret >= 0) m_editor.SetCaret(caret, chars ? tavro::hexedit::AREA_CHARS : tavro::hexedit::AREA_HEX_HIGH);
    // A negative value means not given. "--select 16" fills only the start and leaves the end at
    // -1, so nothing is selected.
    if (selStart >= 0 && selEnd >= 0) m_editor.SetSelection(selStart, selEnd);
    m_host->SetFocus();
    Bind(wxEVT_IDLE, [this](wxIdleEvent&) { ShowState(); });
  }
  // Members are destroyed before the wxFrame base deletes its child windows. The host was given a
  // pointer to m_editor, so it has to go while the editor still exists.
  ~DemoFrame() override { pw::DestroyHostsFirst(*this); }

 private:
  void ShowState() {
    char text[128];
    // The fixed text is 29 characters and each int takes at most 11, so the line needs 73 at most
    // and is not cut off.
    std::snprintf(text, sizeof text, "length %d  caret %d  selection %d..%d", m_editor.GetLength(),
                  m_editor.GetCaretOffset(), m_editor.GetSelStart(), m_editor.GetSelEnd());
    const wxString s = wxString::FromUTF8(text);
    // Idle events come again and again; setting the label only on a change avoids needless
    // repainting.
    if (m_status->GetLabel() != s) m_status->SetLabel(s);
  }

  CHexEditor m_editor;
  pw::WxControlHost* m_host = nullptr;
  wxStaticText* m_status = nullptr;
};

class DemoApp : public wxApp {
 public:
  bool OnInit() override {
    std::vector<std::uint8_t> image = SampleImage();
    int selStart = -1, selEnd = -1, caret = -1;
    bool chars = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i].utf8_string();
      if (a == "--select" && i + 1 < argc) {
        std::sscanf(argv[++i].utf8_string().c_str(), "%d:%d", &selStart, &selEnd);
      } else if (a == "--caret" && i + 1 < argc) {
        const std::string v = argv[++i].utf8_string();
        // atoi stops at the first character that is not part of the number, so "32:chars" gives 32
        // and the suffix is looked for separately.
        caret = std::atoi(v.c_str());
        chars = v.find(":chars") != std::string::npos;
      } else {
        std::ifstream f(a, std::ios::binary);
        if (!f) {
          std::fprintf(stderr, "tavro-hexdemo: cannot read %s\n", a.c_str());
          return false;
        }
        // Replaces the whole image, so with several files named the last one is shown.
        image.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
    }
    pw::InstallWxDesktop();
    // wx deletes a top-level frame itself once it is closed, so the pointer is not kept or freed
    // here.
    auto* frame = new DemoFrame(image, selStart, selEnd, caret, chars);
    frame->Show();
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Before GTK starts, as the program does: no overlay scroll bars, no GL probe.
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  // The final 0, here and in the call above, keeps a value already set in the environment.
  setenv("GDK_GL", "disable", 0);
  // wxEntry has no wxIMPLEMENT_APP factory to call here, so the app object must be set before it
  // runs.
  wxApp::SetInstance(new DemoApp);
  return wxEntry(argc, argv);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the wx layer's tests.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "platform/Control.h"
#include "platform/Geometry.h"
#include "support/WxTestSupport.h"

namespace wxtest {

// Helpers shared by the wx tests: looking for a command line tool, running one while the event
// loop keeps turning, reading a pixel, and recording what a control is told. RecordingHandler
// turns its input, focus, size and timer calls into Event records in the order they arrive, and a
// test then picks out one kind with Of(). Paints are only counted, since their number depends on
// the window system.
inline bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command while this thread keeps serving the clipboard (we may own
// it, so another program's request must be answered from our event loop).
// The command runs under timeout(1), so the thread always ends.
inline bool RunServing(const std::string& cmd, std::string& output) {
  // The only value both threads use at the same time, hence atomic. The output and the status are
  // plain because they are read only after the join.
  std::atomic<bool> done{false};
  std::string out;
  // Stays -1 if the command cannot be started, so that case is reported as a failure too.
  int status = -1;
  std::thread t([&] {
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      status = pclose(p);
    }
    done = true;
  });
  // Running out of time makes the result false but does not stop the command: the join below still
  // waits for it to end.
  const bool finished = tavro::platform::wx::PumpUntil([&] { return done.load(); }, 15000);
  t.join();
  output = out;
  return finished && status == 0;
}

// The colour of one pixel of a bitmap.
inline tavro::platform::Color PixelOf(const wxBitmap& bmp, int x, int y) {
  wxMemoryDC dc;
  // Selecting as a source only is what allows a const bitmap here, and it lets the pixel be read
  // without changing the image.
  dc.SelectObjectAsSource(bmp);
  wxColour c;
  dc.GetPixel(x, y, &c);
  return tavro::platform::Rgb(c.Red(), c.Green(), c.Blue());
}

// One record for all kinds of call, with a and b depending on the kind: the key, character, timer
// id or wheel delta in a, the code and position of a scroll, or width and height for Size. Fields
// a kind does not use stay 0.
struct Event {
  enum Kind { KeyDown, Char, LDown, LUp, LDbl, RDown, RUp, Move, Wheel, VScroll, HScroll, Menu,
              Timer, Lost, Focus, Blur, Size } kind;
  int a = 0, b = 0;
  unsigned flags = 0;
  tavro::platform::Point p;
};

inline Event Ev(Event::Kind k, int a = 0, int b = 0, unsigned flags = 0,
                tavro::platform::Point p = {}) {
  Event e{};
  e.kind = k;
  e.a = a;
  e.b = b;
  e.flags = flags;
  e.p = p;
  return e;
}

// Records what the host forwards; paints a fill of its choice.
class RecordingHandler : public tavro::platform::ControlHandler {
 public:
  std::vector<Event> events;
  std::vector<int> keysTaken;  // key-downs answered true
  tavro::platform::Color fill = 0xFFFFFF;
  int paints = 0;

  void OnPaint(tavro::platform::DrawContext& dc) override {
    ++paints;
    // Far larger than the test windows, so the whole image takes the colour whatever the client
    // size.
    dc.FillSolidRect({0, 0, 4000, 4000}, fill);
  }
  void OnSize(int w, int h) override { events.push_back(Ev(Event::Size, w, h)); }
  void OnSetFocus() override { events.push_back(Ev(Event::Focus)); }
  void OnKillFocus() override { events.push_back(Ev(Event::Blur)); }
  bool OnKeyDown(int vk, unsigned, unsigned flags) override {
    // Recorded before the answer is worked out, so a key that is not taken shows up as well.
    events.push_back(Ev(Event::KeyDown, vk, 0, flags));
    for (int k : keysTaken) {
      if (k == vk) return true;
    }
    return false;
  }
  void OnChar(unsigned code, unsigned, unsigned flags) override {
    events.push_back(Ev(Event::Char, static_cast<int>(code), 0, flags));
  }
  void OnLButtonDown(unsigned f, tavro::platform::Point p) override { events.push_back(Ev(Event::LDown, 0, 0, f, p)); }
  void OnLButtonUp(unsigned f, tavro::platform::Point p) override { events.push_back(Ev(Event::LUp, 0, 0, f, p)); }
  void OnLButtonDblClk(unsigned f, tavro::platform::Point p) override { events.push_back(Ev(Event::LDbl, 0, 0, f, p)); }
  void OnRButtonDown(unsigned f, tavro::platform::Point p) override { events.push_back(Ev(Event::RDown, 0, 0, f, p)); }
  void OnRButtonUp(unsigned f, tavro::platform::Point p) override { events.push_back(Ev(Event::RUp, 0, 0, f, p)); }
  void OnMouseMove(unsigned f, tavro::platform::Point p) override { events.push_back(Ev(Event::Move, 0, 0, f, p)); }
  bool OnMouseWheel(unsigned f, short delta, tavro::platform::Point p) override {
    events.push_back(Ev(Event::Wheel, delta, 0, f, p));
    return true;
  }
  void OnVScroll(int code, int pos) override { events.push_back(Ev(Event::VScroll, code, pos)); }
  void OnHScroll(int code, int pos) override { events.push_back(Ev(Event::HScroll, code, pos)); }
  void OnContextMenu(tavro::platform::Point p) override { events.push_back(Ev(Event::Menu, 0, 0, 0, p)); }
  void OnTimer(unsigned id) override { events.push_back(Ev(Event::Timer, static_cast<int>(id))); }
  void OnCaptureLost() override { events.push_back(Ev(Event::Lost)); }

  // Returns copies, so a result kept by a test does not grow when more events arrive; call it
  // again inside a wait.
  std::vector<Event> Of(Event::Kind k) const {
    std::vector<Event> out;
    for (const auto& e : events) {
      if (e.kind == k) out.push_back(e);
    }
    return out;
  }
};

}  // namespace wxtest

// SPDX-License-Identifier: GPL-3.0-or-later
// The real drawing context's costs that a full repaint is made of: opaque
// text runs in the 12-pixel mono font, fills, measuring, and the host's
// off-screen frame with the caret.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "platform/wx/WxControlHost.h"
#include "platform/wx/WxDrawContext.h"
#include "support/WxTestSupport.h"

using namespace tavro::platform;
using namespace tavro::platform::wx;

namespace {

const FontDesc kMono{"Courier New", -12};

// One hex row of text; argument 1 draws it opaque, 0 transparent.
void BM_HexRow(benchmark::State& state) {
  wxBitmap bmp(400, 400, 24);
  wxMemoryDC dc(bmp);
  WxDrawContext ctx(dc);
  ctx.SelectFont(kMono);
  ctx.SetBkMode(state.range(0) ? BkMode::Opaque : BkMode::Transparent);
  const std::string row = "FF FF FF FF FF FF FF FF ";
  for (auto _ : state) {
    ctx.TextOut(35, 0, row);
  }
}
BENCHMARK(BM_HexRow)->ArgName("opaque")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FillSolidRect(benchmark::State& state) {
  wxBitmap bmp(400, 400, 24);
  wxMemoryDC dc(bmp);
  WxDrawContext ctx(dc);
  for (auto _ : state) {
    ctx.FillSolidRect({0, 0, 324, 338}, 0xFFFFFF);
  }
}
BENCHMARK(BM_FillSolidRect)->Unit(benchmark::kMicrosecond);

void BM_TextExtent(benchmark::State& state) {
  wxBitmap bmp(1, 1);
  wxMemoryDC dc(bmp);
  WxDrawContext ctx(dc);
  ctx.SelectFont(kMono);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ctx.GetTextExtent("0"));
  }
}
BENCHMARK(BM_TextExtent)->Unit(benchmark::kMicrosecond);

// The calls of a full page of the hex editor with everything selected:
// 24 addresses, then every byte of the hex and character columns alone.
void BM_SelectedHexPageCalls(benchmark::State& state) {
  wxBitmap bmp(324, 338, 24);
  wxMemoryDC dc(bmp);
  WxDrawContext ctx(dc);
  ctx.SelectFont(kMono);
  static const char* digits = "0123456789ABCDEF";
  for (auto _ : state) {
    ctx.FillSolidRect({0, 0, 324, 338}, 0xFFFFFF);
    ctx.SetTextColor(0);
    ctx.SetBkColor(0xFFFFFF);
    for (int row = 0; row < 24; ++row) {
      char addr[8];
      std::snprintf(addr, sizeof addr, "%04X", row * 8);
      Rect r{0, row * 14, 324, 338};
      ctx.DrawText(addr, r, DT_SINGLELINE | DT_NOPREFIX);
    }
    ctx.SetTextColor(0xFFFFFF);
    ctx.SetBkColor(0xD77800);
    for (int i = 0; i < 192; ++i) {
      const int b = (i * 37) & 0xFF;
      const char cell[4] = {digits[b >> 4], digits[b & 15], ' ', 0};
      ctx.TextOut(35 + (i % 8) * 21, (i / 8) * 14, cell);
    }
    ctx.SetTextColor(0);
    ctx.SetBkColor(0xFFFFFF);
    for (int i = 0; i < 192; ++i) {
      const int b = (i * 37) & 0xFF;
      const char cell[2] = {b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.', 0};
      ctx.TextOut(210 + (i % 8) * 7, (i / 8) * 14, cell);
    }
  }
}
BENCHMARK(BM_SelectedHexPageCalls)->Unit(benchmark::kMicrosecond);

class Empty : public ControlHandler {};

void BM_HostFrameWithCaret(benchmark::State& state) {
  // The host's own share of a paint: buffer, clear, caret inversion.
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"));
  Empty handler;
  auto* host = new WxControlHost(frame, wxID_ANY, &handler, wxPoint(0, 0), wxSize(324, 338));
  frame->Show();
  host->SetFocus();
  PumpUntil([&] { return host->HasFocus(); }, 2000);
  host->Services().CreateCaret(7, 14);
  if (state.range(0)) host->Services().ShowCaret();
  for (auto _ : state) {
    host->Adapter().PaintFrame();
  }
  frame->Destroy();
  PumpUntil([] { return false; }, 20);
}
BENCHMARK(BM_HostFrameWithCaret)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameWithCaret)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!StartWxForTests(argc, argv, {})) {
    std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  StopWxForTests();
  return 0;
}

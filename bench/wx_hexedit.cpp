// SPDX-License-Identifier: GPL-3.0-or-later
// One full repaint of the hex editor through the real wx drawing context into
// a memory bitmap: a 24C128 image (16384 bytes), everything selected (the
// whole page highlighted, one text call a byte), caret on a hex digit, in the
// view's 216 x 208 dialog-unit editor taken as 324 x 338 px (9 pt "宋体"
// base units of 6 x 13 px). Each is painted into a bitmap at 1 x and at
// the display's scale (GDK_SCALE=2: a bitmap of twice the pixels each way,
// as the window's own off-screen image is then), the "scale" counter says
// which. Needs a display; without one the benchmarks are skipped.
//
//   GDK_SCALE=2 build/.../bench/bench_wx_hexedit
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/display.h>

#include "hexedit/HexEditor.h"
#include "platform/fake/FakeWindow.h"
#include "platform/wx/WxDrawContext.h"
#include "support/WxTestSupport.h"

using namespace tavro;
using namespace tavro::platform;

using namespace tavro::hexedit;

namespace {

constexpr int kWidth = 324, kHeight = 338;

std::vector<std::uint8_t> Image() {
  std::vector<std::uint8_t> img(16384);
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<std::uint8_t>(i * 7);
  return img;
}

void Select(hexedit::CHexEditor& ed, bool all) {
  ed.SetCaret(0, hexedit::AREA_HEX_HIGH);
  if (all)
    ed.OnEditSelectAll();
  else
    ed.SetSelection(-1, -1);
}

// scale 0: the display's.
void PaintIntoBitmap(benchmark::State& state, bool selectAll, double scale) {
  if (scale == 0) scale = wxDisplay().GetScaleFactor();
  fake::FakeWindow services(kWidth, kHeight);  // client size and caret only
  hexedit::CHexEditor ed;
  ed.Attach(services);
  const auto img = Image();
  ed.SetData(img.data(), img.size());
  ed.ResetView();
  wxBitmap bmp;
  bmp.CreateScaled(kWidth, kHeight, 24, scale);
  wxMemoryDC mdc(bmp);
  {
    wx::WxDrawContext first(mdc);
    ed.OnPaint(first);  // the metrics come from the real font
  }
  Select(ed, selectAll);
  for (auto _ : state) {
    wx::WxDrawContext dc(mdc);
    ed.OnPaint(dc);
  }
  state.counters["rows"] = ed.GetRowsPerPage();
  state.counters["cellW"] = ed.GetCharWidth();
  state.counters["cellH"] = ed.GetCharHeight();
  state.counters["scale"] = scale;
}

void BM_WxHexEditorRepaintSelected(benchmark::State& state) { PaintIntoBitmap(state, true, 1); }
BENCHMARK(BM_WxHexEditorRepaintSelected)->Unit(benchmark::kMicrosecond);

void BM_WxHexEditorRepaintPlain(benchmark::State& state) { PaintIntoBitmap(state, false, 1); }
BENCHMARK(BM_WxHexEditorRepaintPlain)->Unit(benchmark::kMicrosecond);

void BM_WxHexEditorRepaintSelectedAtDisplayScale(benchmark::State& state) { PaintIntoBitmap(state, true, 0); }
BENCHMARK(BM_WxHexEditorRepaintSelectedAtDisplayScale)->Unit(benchmark::kMicrosecond);

void BM_WxHexEditorRepaintPlainAtDisplayScale(benchmark::State& state) { PaintIntoBitmap(state, false, 0); }
BENCHMARK(BM_WxHexEditorRepaintPlainAtDisplayScale)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!wx::StartWxForTests(argc, argv, nullptr)) {
    std::fprintf(stderr, "no display: wx hex editor benchmarks skipped\n");
    return 0;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wx::StopWxForTests();
  return 0;
}

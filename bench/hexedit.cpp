// SPDX-License-Identifier: GPL-3.0-or-later
// One full repaint of the hex editor through the recording context: a 24C128
// image (16384 bytes) with everything selected (the whole page highlighted,
// one call a byte), caret on a hex digit, in the view's 216 x 208 dialog-unit
// editor. Dialog units of 9 pt "宋体": 6 x 13 px base units, so 216 * 6 / 4 =
// 324 px by 208 * 13 / 8 = 338 px.
#include <benchmark/benchmark.h>

#include <vector>

#include "hexedit/HexEditor.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeWindow.h"

using namespace tavro;
using namespace tavro::platform;

using namespace tavro::hexedit;

namespace {

constexpr int kWidth = 324, kHeight = 338;

void Prepare(hexedit::CHexEditor& ed, fake::FakeWindow& wnd) {
  ed.Attach(wnd);  // the window is not given the handler: the loop paints by hand
  std::vector<std::uint8_t> img(16384);
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<std::uint8_t>(i * 7);
  ed.SetData(img.data(), img.size());
  ed.ResetView();
  ed.SetCaret(0, hexedit::AREA_HEX_HIGH);
  ed.OnEditSelectAll();
}

void BM_HexEditorRepaintRecording(benchmark::State& state) {
  fake::ScopedFakeDesktop desk;
  fake::FakeWindow wnd(kWidth, kHeight);
  hexedit::CHexEditor ed;
  Prepare(ed, wnd);
  for (auto _ : state) {
    fake::RecordingDrawContext dc;
    ed.OnPaint(dc);
    benchmark::DoNotOptimize(dc.Calls().data());
  }
  state.counters["rows"] = ed.GetRowsPerPage();
}
BENCHMARK(BM_HexEditorRepaintRecording)->Unit(benchmark::kMicrosecond);

// The same without a selection: one call a row and column.
void BM_HexEditorRepaintPlainRecording(benchmark::State& state) {
  fake::ScopedFakeDesktop desk;
  fake::FakeWindow wnd(kWidth, kHeight);
  hexedit::CHexEditor ed;
  Prepare(ed, wnd);
  ed.SetSelection(-1, -1);
  for (auto _ : state) {
    fake::RecordingDrawContext dc;
    ed.OnPaint(dc);
    benchmark::DoNotOptimize(dc.Calls().data());
  }
}
BENCHMARK(BM_HexEditorRepaintPlainRecording)->Unit(benchmark::kMicrosecond);

// Replacing the image as a read's end or a load does (SetData, ResetView):
// the 24C128's 16384 bytes, no paint (the window has no handler).
void BM_HexEditorSetData(benchmark::State& state) {
  fake::ScopedFakeDesktop desk;
  fake::FakeWindow wnd(kWidth, kHeight);
  hexedit::CHexEditor ed;
  ed.Attach(wnd);
  std::vector<std::uint8_t> img(16384);
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<std::uint8_t>(i * 7);
  for (auto _ : state) {
    ed.SetData(img.data(), img.size());
    ed.ResetView();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HexEditorSetData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// The control's one thread: the owner's calls show their change before they
// return, a handler paints once, and a Debug build stops a call from any other
// thread.
#include <functional>
#include <thread>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using namespace platform;

TEST_F(HexEditorTest, NewImageIsOnScreenWhenTheOwnersCallsReturn) {
  Load(64);
  wnd.GiveFocus();
  ed.SetCaret(20, AREA_CHARS);
  const int repaints = wnd.RepaintCount();

  auto img = Ramp(100);
  ed.SetData(img.data(), img.size());
  ed.ResetView();
  EXPECT_GT(wnd.RepaintCount(), repaints);
  EXPECT_NE(wnd.LastPaint().FindText("0060"), nullptr);
  EXPECT_TRUE(wnd.Caret().Visible());
  EXPECT_EQ(wnd.Caret().Bounds(), (Rect{0, 0, 4 * kCw, kCh}));
}

// Handlers that change several things (selection, scroll, caret, bytes) ask
// for a repaint at each; the window paints once, after the handler.
class HexEditorOnePaint;
struct OnePaintCase {
  const char* name;
  std::function<void(HexEditorOnePaint&)> act;
};

class HexEditorOnePaint : public HexEditorTest, public ::testing::WithParamInterface<OnePaintCase> {
 public:
  // For the table's actions.
  using HexEditorTest::Char;
  using HexEditorTest::desk;
  using HexEditorTest::ed;
  using HexEditorTest::Key;
};

TEST_P(HexEditorOnePaint, PaintsOncePerHandler) {
  Load(2048);
  wnd.GiveFocus();
  ed.SetCaret(40, AREA_HEX_HIGH);
  ed.SetSelection(40, 44);
  const int repaints = wnd.RepaintCount();
  GetParam().act(*this);
  EXPECT_EQ(wnd.RepaintCount(), repaints + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HexEditorOnePaint,
    ::testing::Values(
        OnePaintCase{"PageDown", [](HexEditorOnePaint& t) { t.Key(key::PageDown); }},
        OnePaintCase{"ShiftCtrlEnd", [](HexEditorOnePaint& t) { t.Key(key::End, true, true); }},
        OnePaintCase{"Digit", [](HexEditorOnePaint& t) { t.Char('a'); }},
        OnePaintCase{"Insert", [](HexEditorOnePaint& t) { t.Key(key::Insert); }},
        OnePaintCase{"Paste",
                     [](HexEditorOnePaint& t) {
                       t.desk->Clip().SetBinary({1, 2, 3});
                       t.ed.OnEditPaste();
                     }},
        OnePaintCase{"Wheel", [](HexEditorOnePaint& t) { t.ed.OnMouseWheel(0, -120, {}); }},
        OnePaintCase{"SetData", [](HexEditorOnePaint& t) {
                       auto img = Ramp(300);
                       t.ed.SetData(img.data(), img.size());
                     }}),
    [](const ::testing::TestParamInfo<OnePaintCase>& info) { return std::string(info.param.name); });

#if GTEST_HAS_DEATH_TEST
// Every public entry, the image calls and the getters included: nothing is
// locked, so a call from a worker is a bug the Debug build reports at once.
struct OffThreadCase {
  const char* name;
  std::function<void(CHexEditor&)> call;
};

class HexEditorOffThread : public HexEditorTest, public ::testing::WithParamInterface<OffThreadCase> {};

TEST_P(HexEditorOffThread, IsStoppedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the thread check is a Debug build's assertion";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Load(64);
  CHexEditor& editor = ed;
  const auto& call = GetParam().call;
  EXPECT_DEATH(
      {
        std::thread worker([&] { call(editor); });
        worker.join();
      },
      "user-interface thread only");
  ed.SetCaret(3, AREA_HEX_LOW);  // the creating thread still may
  EXPECT_EQ(ed.GetCaretOffset(), 3);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HexEditorOffThread,
    ::testing::Values(
        OffThreadCase{"SetData",
                      [](CHexEditor& e) {
                        const std::uint8_t b[4] = {};
                        e.SetData(b, sizeof b);
                      }},
        OffThreadCase{"ResetView", [](CHexEditor& e) { e.ResetView(); }},
        OffThreadCase{"InsertBytes", [](CHexEditor& e) { e.InsertBytes(0, 1); }},
        OffThreadCase{"GetData",
                      [](CHexEditor& e) {
                        std::uint8_t b[4];
                        e.GetData(b, sizeof b);
                      }},
        OffThreadCase{"GetBuffer", [](CHexEditor& e) { (void)e.GetBuffer(); }},
        OffThreadCase{"GetLength", [](CHexEditor& e) { (void)e.GetLength(); }},
        OffThreadCase{"SetReadOnly", [](CHexEditor& e) { e.SetReadOnly(true); }},
        OffThreadCase{"Key", [](CHexEditor& e) { e.OnKeyDown(key::Down, 1, 0); }}),
    [](const ::testing::TestParamInfo<OffThreadCase>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tavro::test
